// The mouse: a press inside the sound switch box or a level box, outlines excluded, with any button.
#include "ui/Qorpas.h"

void TForm1::FormMouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int X,
                           int Y) {
  const bool inRow = 3 < Y && Y < 17;
  if (inRow && 340 < X && X < 420) ToggleSound();
  if (inRow && 439 < X && X < 462) ChooseLevel(1);
  if (inRow && 470 < X && X < 493) ChooseLevel(2);
}
