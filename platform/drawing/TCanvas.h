// The window's drawing surface with the operations and settings the game draws with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/drawing/Color.h"
#include "platform/drawing/Framebuffer.h"

class TBitmap;
class TextRenderer;

struct TFont {
  std::string Name = "MS Sans Serif";
  int Size = 8;  // points at 96 pixels per inch
  TColor Color = clWindowText;
  // The em height in pixels: Size x 96 / 72, rounded to the nearest pixel.
  int PixelHeight() const { return (Size * 96 * 2 + 72) / (72 * 2); }
};

struct TPen {
  TColor Color = clBlack;
};

struct TBrush {
  TColor Color = clBlack;
};

class TCanvas {
 public:
  // Draws on `target` with the fonts of `text`; both must outlive the canvas.
  TCanvas(Framebuffer& target, TextRenderer& text);

  TFont Font;
  TPen Pen;
  TBrush Brush;

  // The text with the top-left corner of its first cell at (X, Y), the cells painted in the brush colour.
  void TextOut(int X, int Y, std::string_view Text);
  // The picture at its natural size; with Transparent set, pixels of exactly TransparentColor are left out.
  // A missing or empty picture draws nothing.
  void Draw(int X, int Y, const TBitmap* Graphic);
  // Makes (X, Y) the current point, where the next LineTo starts; paints nothing.
  void MoveTo(int X, int Y);
  // A line in the pen colour from the current point up to (X, Y), leaving out (X, Y) itself.
  void LineTo(int X, int Y);
  // Paints columns X1 .. X2-1 and rows Y1 .. Y2-1: the outline in the pen colour, the inside in the brush's.
  void Rectangle(int X1, int Y1, int X2, int Y2);

  // Every operation paints only inside these parts of the picture: the whole area unless set otherwise
  // (the window sets them to the parts it repaints). No part at all: nothing is painted.
  void SetClipRegion(const std::vector<PictureRect>& parts);
  // A clip region of the one rectangle.
  void SetClipRect(const PictureRect& area) { SetClipRegion({area}); }
  // The smallest rectangle holding every part of the clip region.
  PictureRect ClipRect() const;

  // The current point: where the last MoveTo or LineTo ended.
  int PenX() const { return penX_; }
  int PenY() const { return penY_; }
  // The size of the text's cell in the current font.
  int TextWidth(std::string_view Text);
  int TextHeight(std::string_view Text);

 private:
  // Paints columns x1 .. x2-1 of rows y1 .. y2-1 where they lie inside the clip region.
  void Fill(int x1, int y1, int x2, int y2, Pixel p);
  bool Inside(int x, int y) const;

  Framebuffer& target_;
  TextRenderer& text_;
  std::vector<PictureRect> clip_{Framebuffer::kWhole};
  int penX_ = 0;
  int penY_ = 0;
};
