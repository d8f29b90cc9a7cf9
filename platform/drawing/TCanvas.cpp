// The canvas's drawing operations on the window's picture, each clipped to the canvas's clip region.
#include "platform/drawing/TCanvas.h"

#include <algorithm>
#include <cstdlib>

#include "platform/drawing/TBitmap.h"
#include "platform/drawing/TextRenderer.h"

// Paints text, pictures, lines and rectangles into the shared framebuffer, cut to the parts in
// clip_. SetClipRegion has already cut those parts to the picture, which keeps the row pointers
// that TextOut and Draw write through in range. Rectangle paints through Fill, while LineTo tests
// each point with Inside. Colours and font size are read at the time of the call, so set them
// before drawing.
TCanvas::TCanvas(Framebuffer& target, TextRenderer& text) : target_(target), text_(text) {}

void TCanvas::TextOut(int X, int Y, std::string_view Text) {
  // The game draws its texts in the same colours every time: the renderer keeps each cell coloured, and
  // it is copied row by row (colouring each pixel at every draw took most of a landing tick).
  const TextCell& cell = text_.Render(Font.PixelHeight(), Text, ToPixel(Font.Color), ToPixel(Brush.Color));
  // An empty text, or one for which no font could be opened, gives a cell of size zero.
  if (cell.width == 0 || cell.height == 0) return;
  for (const PictureRect& part : clip_) {
    const PictureRect area = part.Intersection({X, Y, X + cell.width, Y + cell.height});
    if (area.Empty()) continue;
    Pixel* row = target_.MutableRows(area);
    for (int y = area.y1; y < area.y2; ++y, row += Framebuffer::kWidth) {
      const Pixel* src =
          cell.pixels.data() + static_cast<std::size_t>(y - Y) * static_cast<std::size_t>(cell.width);
      // Subtracting X turns picture columns into cell columns: with X = -5 and area.x1 = 0,
      // copying starts at cell column 5.
      std::copy(src + (area.x1 - X), src + (area.x2 - X), row + area.x1);
    }
  }
}

void TCanvas::Draw(int X, int Y, const TBitmap* Graphic) {
  if (Graphic == nullptr || Graphic->Empty()) return;
  const bool transparent = Graphic->Transparent;
  // Alpha is masked off here and in the comparison below, so only red, green and blue decide what
  // is left out.
  const Pixel key = ToPixel(Graphic->TransparentColor) & 0x00FFFFFFu;
  // The ship is drawn at every step of a flight tick: a picture without transparency is copied a whole row
  // at a time.
  for (const PictureRect& part : clip_) {
    const PictureRect area = part.Intersection({X, Y, X + Graphic->Width(), Y + Graphic->Height()});
    if (area.Empty()) continue;
    // This marks the whole area as unshown, including pixels the transparent case then skips.
    Pixel* row = target_.MutableRows(area);
    for (int y = area.y1; y < area.y2; ++y, row += Framebuffer::kWidth) {
      const Pixel* src = Graphic->Row(y - Y);
      if (!transparent) {
        std::copy(src + (area.x1 - X), src + (area.x2 - X), row + area.x1);
        continue;
      }
      for (int x = area.x1; x < area.x2; ++x) {
        const Pixel p = src[x - X];
        if ((p & 0x00FFFFFFu) != key) row[x] = p;
      }
    }
  }
}

void TCanvas::MoveTo(int X, int Y) {
  penX_ = X;
  penY_ = Y;
}

void TCanvas::LineTo(int X, int Y) {
  const Pixel ink = ToPixel(Pen.Color);
  int x = penX_;
  int y = penY_;
  const int dx = std::abs(X - x);
  const int dy = -std::abs(Y - y);
  const int sx = x < X ? 1 : -1;
  const int sy = y < Y ? 1 : -1;
  // err balances the steps in x against those in y. From (0, 0) to (4, 2), dx = 4, dy = -2 and err
  // starts at 2; the points painted are (0, 0), (1, 1), (2, 1) and (3, 2).
  int err = dx + dy;
  while (x != X || y != Y) {
    if (Inside(x, y)) target_.Set(x, y, ink);
    // Taken once before both tests, so the x step's change to err cannot affect the y test; both
    // may step, giving a diagonal move.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  // The pen moves even when the line was clipped away, and a following LineTo paints this end
  // point as its start.
  penX_ = X;
  penY_ = Y;
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  if (X2 < X1) std::swap(X1, X2);
  if (Y2 < Y1) std::swap(Y1, Y2);
  if (X2 - X1 < 1 || Y2 - Y1 < 1) return;
  const Pixel outline = ToPixel(Pen.Color);
  // For a rectangle one pixel wide or high this range is empty, and the outline alone covers it.
  Fill(X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, ToPixel(Brush.Color));
  Fill(X1, Y1, X2, Y1 + 1, outline);
  Fill(X1, Y2 - 1, X2, Y2, outline);
  Fill(X1, Y1, X1 + 1, Y2, outline);
  Fill(X2 - 1, Y1, X2, Y2, outline);
}

void TCanvas::Fill(int x1, int y1, int x2, int y2, Pixel p) {
  for (const PictureRect& part : clip_) {
    const PictureRect area = part.Intersection({x1, y1, x2, y2});
    if (!area.Empty()) target_.FillRect(area.x1, area.y1, area.x2, area.y2, p);
  }
}

void TCanvas::SetClipRegion(const std::vector<PictureRect>& parts) {
  clip_.clear();
  for (const PictureRect& part : parts)
    if (const PictureRect inside = Framebuffer::Clip(part); !inside.Empty()) clip_.push_back(inside);
}

PictureRect TCanvas::ClipRect() const {
  // Stays empty when clip_ has no parts; with separate parts the box also covers gaps where
  // nothing is painted.
  PictureRect box;
  for (const PictureRect& part : clip_) box.Add(part);
  return box;
}

bool TCanvas::Inside(int x, int y) const {
  return std::any_of(clip_.begin(), clip_.end(),
                     [&](const PictureRect& part) { return part.Contains(x, y); });
}

int TCanvas::TextWidth(std::string_view Text) {
  // Measure looks up the same cached cell as Render, so the size matches what TextOut paints.
  return text_.Measure(Font.PixelHeight(), Text).width;
}

int TCanvas::TextHeight(std::string_view Text) {
  return text_.Measure(Font.PixelHeight(), Text).height;
}
