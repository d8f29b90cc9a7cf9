// The keyboard: quit, game speed, start, sound, level, thrust and drift, tested in a fixed order.
#include "platform/controls/Input.h"
#include "ui/Qorpas.h"

void TForm1::ChangeInterval(std::uint16_t key) {
  // A key press never takes the interval below 1 or above 99 ms; at a limit the timer and labels
  // are just set again.
  if (key == VK_PRIOR && State.TickInterval < 99) State.TickInterval += 1;
  if (key == VK_NEXT && State.TickInterval > 1) State.TickInterval -= 1;
  Timer1.SetInterval(static_cast<unsigned>(State.TickInterval));
  Canvas.Font.Size = 10;
  DrawSpeedLabels();
  DrawSpeedNumber();
}

void TForm1::StartNewGame() {
  Canvas.Pen.Color = clBlack;
  Canvas.Rectangle(0, 0, 500, 600);
  qor00();
  // Drawn before qor01 runs, while ShipX and ShipY still hold the place where the last game ended;
  // qor01 then moves the ship to 180, 30 and clears Outcome.
  Canvas.Draw(State.ShipX, State.ShipY, State.BlastImage6);
  Canvas.Draw(0, 518, State.GroundImage);
  qor01();
  qor03();
  Timer1.SetEnabled(true);
}

void TForm1::StartFirstGame() {
  qor03();
  Canvas.Font.Size = 18;
  Canvas.TextOut(200, 80, std::string(24, ' '));
  Canvas.TextOut(200, 110, std::string(44, ' '));
  Canvas.Font.Size = 10;
  Canvas.Pen.Color = clBlack;
  Canvas.Rectangle(80, 170, 450, 420);
  Canvas.Pen.Color = clYellow;
  Timer1.SetEnabled(true);
}

void TForm1::Thrust() {
  const double step = State.Level == 1 ? 0.25 : 0.5;
  Canvas.Draw(State.ShipX, State.ShipY, State.ThrustImage);
  if (State.VertDir == 1) {
    if (State.VertSpeed > step) {
      State.VertSpeed -= step;
    } else {
      State.VertDir = 3;
      State.VertSpeed = 1.5;
    }
  }
  // Also runs in the press that has just turned the ship: at level 1, a fall at 0.25 becomes a
  // rise at 1.5 + 0.25 = 1.75.
  if (State.VertDir == 3) State.VertSpeed += step;
}

void TForm1::FormKeyDown(TObject* /*Sender*/, std::uint16_t& Key, TShiftState /*Shift*/) {
  if (Key == VK_ESCAPE) {
    if (EndProgram) EndProgram();
    return;
  }
  if (Key == VK_PRIOR || Key == VK_NEXT) {
    if (!State.AwaitingStart) return;
    ChangeInterval(Key);
  }
  if (Key == VK_SPACE) {
    if (!State.AwaitingStart) return;
    State.AwaitingStart = false;
    if (State.Outcome != 0) {
      StartNewGame();
    } else {
      StartFirstGame();
    }
  }
  if (Key == 'S') ToggleSound();
  if (Key == '1') ChooseLevel(1);
  if (Key == '2') ChooseLevel(2);
  if (State.Outcome != 0) return;
  if (Key == VK_UP) Thrust();
  if (Key == VK_LEFT) {
    State.HorzDir = 3;
    // HorzSpeed is signed, but SidewaysPass uses only its size and takes the direction from
    // HorzDir. From 0.5 after Left, one Right gives 0, no drift, and a second gives -0.5, two
    // pixels to the right each tick.
    if (State.HorzSpeed < 0.5) State.HorzSpeed += 0.5;
  }
  if (Key == VK_RIGHT) {
    State.HorzDir = 1;
    if (State.HorzSpeed > -0.5) State.HorzSpeed -= 0.5;
  }
}
