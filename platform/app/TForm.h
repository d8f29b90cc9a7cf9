// A window of the game: stored properties, its canvas on an in-memory picture, and its event slots.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/TObject.h"
#include "platform/controls/Input.h"
#include "platform/drawing/Color.h"
#include "platform/drawing/Framebuffer.h"
#include "platform/drawing/TCanvas.h"

class TTimer;
class TextRenderer;

enum class TBorderStyle { bsNone, bsSingle, bsSizeable };

class TForm : public TObject {
 public:
  // A form whose canvas draws text with `text`, which must outlive it; its picture starts all black.
  explicit TForm(TextRenderer& text);

  std::string Caption;
  int ClientWidth = Framebuffer::kWidth;
  int ClientHeight = Framebuffer::kHeight;
  int Left = 0;
  int Top = 0;
  TBorderStyle BorderStyle = TBorderStyle::bsSingle;
  TColor Color = clBlack;
  TFont Font;

  std::function<void(TObject* Sender)> OnCreate;
  std::function<void(TObject* Sender)> OnPaint;
  std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)> OnKeyDown;
  std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> OnMouseDown;

  // What the canvas has drawn, which the window shows.
  const Framebuffer& Picture() const { return picture_; }
  // Called by the window once it shows the picture as it is now.
  void PictureShown() { picture_.MarkShown(); }
  // The form's timers, which the message loop runs.
  const std::vector<TTimer*>& Timers() const { return timers_; }

  // What the window system asks for: the parts (the whole area unless given) filled with the window colour,
  // then OnPaint with every canvas operation clipped to them; the rest of the picture stays as it was.
  void Repaint(const std::vector<PictureRect>& parts);
  void Repaint(const PictureRect& area = Framebuffer::kWhole) { Repaint(std::vector<PictureRect>{area}); }
  // Called by the loop for each key pressed, and each mouse button pressed on the picture (x, y in picture
  // pixels): hands it to OnKeyDown or OnMouseDown when set.
  void KeyDown(std::uint16_t key, TShiftState shift);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);

 protected:
  // A timer of the form for the loop to run; it must live as long as the form.
  void AddTimer(TTimer& timer) { timers_.push_back(&timer); }

 private:
  Framebuffer picture_;
  std::vector<TTimer*> timers_;

 public:
  TCanvas Canvas;
};
