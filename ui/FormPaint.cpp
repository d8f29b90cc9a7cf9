// The repaint: the whole picture rebuilt from the game state.
#include "ui/Qorpas.h"

void TForm1::FormPaint(TObject* /*Sender*/) {
  qor00();
  if (State.Outcome == 0 || State.Outcome == 2) Canvas.Draw(State.ShipX, State.ShipY, State.ShipImage);
  if (State.Outcome != 0) qor02();
  if (State.Outcome == 0) DrawTitleTexts();
  DrawSpeedIndicator();
  Canvas.Draw(0, 518, State.GroundImage);
  qor03();
}
