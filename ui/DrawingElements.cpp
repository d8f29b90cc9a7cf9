// The drawing elements several handlers share: frame lines, status line, level marks and boxes,
// speed indicator, title texts and the pad.
#include <string>

#include "ui/Qorpas.h"

void TForm1::DrawFrameLines() {
  Canvas.MoveTo(0, 540);
  Canvas.LineTo(500, 540);
  Canvas.MoveTo(0, 20);
  Canvas.LineTo(500, 20);
}

// Outlines a box in the status line from column left to column right, rows 3 to 17.
void TForm1::DrawStatusBox(int left, int right) {
  Canvas.MoveTo(left, 3);
  Canvas.LineTo(right, 3);
  Canvas.LineTo(right, 17);
  Canvas.LineTo(left, 17);
  Canvas.LineTo(left, 3);
}

void TForm1::DrawLevelBoxes() {
  DrawStatusBox(439, 462);
  DrawStatusBox(470, 493);
}

// Drawn at the resting font and pen: it sets neither.
void TForm1::DrawStatusLine() {
  Canvas.TextOut(9, 2, std::string(kCreditText) + "    Version 1.4      <S>ound   " + State.SoundState);
  Canvas.TextOut(444, 2, "1        2");
  Canvas.TextOut(State.Level * 33 + 419, 2, "*");
  DrawStatusBox(340, 420);
  DrawLevelBoxes();
}

void TForm1::qor00() {
  Canvas.Pen.Color = clYellow;
  DrawFrameLines();
  DrawStatusLine();
}

void TForm1::DrawSpeedNumber() {
  State.ScratchText = std::to_string(State.TickInterval);
  Canvas.Font.Color = clYellow;
  Canvas.Font.Size = 23;
  Canvas.TextOut(390, 300, (State.TickInterval >= 10 ? "  " : "    ") + State.ScratchText);
  Canvas.Font.Size = 10;
}

void TForm1::DrawSpeedLabels() {
  Canvas.TextOut(320, 303, "Page Up");
  Canvas.TextOut(320, 319, "Page Dn");
}

void TForm1::DrawSpeedIndicator() {
  DrawSpeedNumber();
  DrawSpeedLabels();
}

// Leaves the font at 18 point: the speed indicator drawn next sets it back.
void TForm1::DrawTitleTexts() {
  Canvas.Font.Size = 18;
  Canvas.TextOut(200, 80, "Press 1 or 2 ");
  Canvas.TextOut(200, 110, "Press Space to begin...");
  Canvas.Draw(80, 170, State.TitleImage);
}

void TForm1::qor03() {
  TBitmap* pad = State.PadImage;
  if (pad == nullptr) return;
  pad->Transparent = true;
  pad->TransparentColor = clBlack;
  Canvas.Draw(State.PadX, State.PadY, pad);
  pad->Transparent = false;
}
