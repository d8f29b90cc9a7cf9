// The form's event dispatch and the window colour fill and clipping of a repaint.
#include "platform/TForm.h"

TForm::TForm(TextRenderer& text) : Canvas(picture_, text) {}

void TForm::Repaint(const PictureRect& area) {
  const PictureRect inside = Framebuffer::Clip(area);
  if (inside.Empty()) return;
  picture_.FillRect(inside.x1, inside.y1, inside.x2, inside.y2, ToPixel(Color));
  // The clip is lifted again however OnPaint ends: later handlers draw anywhere.
  struct ClipScope {
    TCanvas& canvas;
    ~ClipScope() { canvas.SetClipRect(Framebuffer::kWhole); }
  } scope{Canvas};
  Canvas.SetClipRect(inside);
  if (OnPaint) OnPaint(this);
}

void TForm::KeyDown(std::uint16_t key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
