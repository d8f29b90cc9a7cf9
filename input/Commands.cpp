// The commands a key and a click both give: choose the thrust level, switch the result sounds on and off.
#include "ui/Qorpas.h"

void TForm1::ChooseLevel(std::uint8_t level) {
  State.Level = level;
  Canvas.TextOut(452, 2, level == 1 ? "*" : "  ");
  Canvas.TextOut(485, 2, level == 1 ? "  " : "*");
  DrawLevelBoxes();
}

void TForm1::ToggleSound() {
  State.SoundState = State.SoundState == "Off" ? "On" : "Off";
  DrawStatusLine();
}
