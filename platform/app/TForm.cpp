// The form's event dispatch and the window colour fill and clipping of a repaint.
#include "platform/app/TForm.h"

#include "platform/app/LoopWatcher.h"

TForm::TForm(TextRenderer& text) : Canvas(picture_, text) {}

void TForm::Repaint(const std::vector<PictureRect>& parts) {
  Canvas.SetClipRegion(parts);
  // The clip is lifted again however OnPaint ends: later handlers draw anywhere.
  struct ClipScope {
    TCanvas& canvas;
    ~ClipScope() { canvas.SetClipRect(Framebuffer::kWhole); }
  } scope{Canvas};
  if (Canvas.ClipRect().Empty()) return;
  for (const PictureRect& part : parts) picture_.FillRect(part.x1, part.y1, part.x2, part.y2, ToPixel(Color));
  if (OnPaint) OnPaint(this);
  if (LoopWatcher* watcher = WatchingLoop()) watcher->Repainted();
}

void TForm::KeyDown(std::uint16_t key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
  if (LoopWatcher* watcher = WatchingLoop()) watcher->KeyHandled(key);
}

void TForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
  if (LoopWatcher* watcher = WatchingLoop()) watcher->ClickHandled(button, x, y);
}
