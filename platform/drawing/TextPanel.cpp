// Draws a panel of text rows in columns over a picture, with the canvas's own text and rectangles.
#include "platform/drawing/TextPanel.h"

#include <algorithm>

#include "platform/drawing/Color.h"
#include "platform/drawing/TCanvas.h"

namespace {
constexpr int kMargin = 12;
constexpr int kColumnGap = 14;
constexpr int kLineStep = 16;
}  // namespace

void DrawTextPanel(Framebuffer& picture, TextRenderer& text,
                   const std::vector<std::vector<std::string>>& rows) {
  TCanvas canvas(picture, text);
  // Set before any measuring, since TextWidth uses the current font. Ten points give 13 pixels, a
  // cell 15 rows tall, which fits kLineStep.
  canvas.Font.Size = 10;
  canvas.Font.Color = clYellow;
  canvas.Pen.Color = clYellow;
  canvas.Brush.Color = clBlack;
  const PictureRect& a = kTextPanelArea;
  canvas.Rectangle(a.x1, a.y1, a.x2, a.y2);
  std::vector<int> widths;
  for (const auto& row : rows) {
    // A one-cell row, such as a heading, must not widen the first column.
    if (row.size() < 2) continue;
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], canvas.TextWidth(row[i]));
  }
  // Set only after the frame is painted, so long texts are cut off inside it.
  canvas.SetClipRect({a.x1 + 1, a.y1 + 1, a.x2 - 1, a.y2 - 1});
  int y = a.y1 + kMargin;
  for (const auto& row : rows) {
    // Rows start at y = 52 and must end by 468, so 26 fit.
    if (y + kLineStep > a.y2 - kMargin) break;
    int x = a.x1 + kMargin;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (!row[i].empty()) canvas.TextOut(x, y, row[i]);
      // With only one-cell rows, widths is empty.
      if (i < widths.size()) x += widths[i] + kColumnGap;
    }
    y += kLineStep;
  }
}
