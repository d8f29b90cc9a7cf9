// The form's event dispatch and the window colour fill before a repaint.
#include "platform/TForm.h"

TForm::TForm(TextRenderer& text) : Canvas(picture_, text) {}

void TForm::Repaint() {
  picture_.FillRect(0, 0, Framebuffer::kWidth, Framebuffer::kHeight, ToPixel(Color));
  if (OnPaint) OnPaint(this);
}

void TForm::KeyDown(std::uint16_t key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
