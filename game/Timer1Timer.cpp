// The flight tick: sideways pass, gravity, vertical pass, ground test, pad test, then the crash animation.
#include <utility>

#include "ui/Qorpas.h"

namespace {

// The ship's top-left corner stays within these columns, and no higher than kTopY.
constexpr std::int32_t kLeftmostX = 6;
constexpr std::int32_t kRightmostX = 442;
constexpr std::int32_t kTopY = 26;
// The ship's height where it meets the pad: it stands on the pad level when ShipY + kShipHeight = PadY.
constexpr std::int32_t kShipHeight = 26;
// The fastest touchdown in the pad's centre that still lands; the speed recorded for a ship lost otherwise.
constexpr double kFastestLanding = 3.0;
constexpr double kLostSpeed = 18.0;

// The ship stands on the pad: at the pad level, between PadX - 50 and PadX + 75 (both excluded).
bool OnPad(const GameState& s) {
  return s.PadX - 50 < s.ShipX && s.ShipX < s.PadX + 75 && s.ShipY + kShipHeight == s.PadY;
}

// On the pad, between PadX - 35 and PadX + 45 (both excluded): a slow enough touchdown here lands.
bool InPadCentre(const GameState& s) {
  return s.PadX - 35 < s.ShipX && s.ShipX < s.PadX + 45;
}

}  // namespace

void TForm1::Timer1Timer(TObject* /*Sender*/) {
  if (State.Outcome == 0) {
    SidewaysPass();
    ApplyGravity();
    VerticalPass();
  }
  GroundTest();
  PadTest();
  CrashAnimation();
}

// One pixel a step, a step for each 0.25 of drift; a step past a side limit is not drawn and leaves the
// ship on the limit, and the pass goes on.
void TForm1::SidewaysPass() {
  GameState& s = State;
  const double drift = s.HorzSpeed < 0 ? -s.HorzSpeed : s.HorzSpeed;
  s.StepSum = 0;
  while (drift > s.StepSum) {
    s.StepSum += 0.25;
    s.ShipX += 2 - s.HorzDir;
    if (s.ShipX >= kLeftmostX && s.ShipX <= kRightmostX) Canvas.Draw(s.ShipX, s.ShipY, s.ShipImage);
    if (s.ShipX < kLeftmostX) s.ShipX = kLeftmostX;
    if (s.ShipX > kRightmostX) s.ShipX = kRightmostX;
  }
}

// Only between the top limit and the ground: a falling ship, or one at no speed, falls 0.25 faster; a
// rising one rises 0.25 slower.
void TForm1::ApplyGravity() {
  GameState& s = State;
  if (s.ShipY < kTopY || s.ShipY > s.GroundY) return;
  if (s.VertDir == 1 || (s.VertSpeed > -0.03 && s.VertSpeed < 0.03)) {
    s.VertDir = 1;
    s.VertSpeed += 0.25;
  } else if (s.VertDir == 3 && s.VertSpeed > 0) {
    s.VertSpeed -= 0.25;
  }
}

// One pixel a step, each drawn; the limits are tested before each move, so that a ship on a limit still
// makes one step past it and is put back by the next one, undrawn. The pass ends on the pad level.
void TForm1::VerticalPass() {
  GameState& s = State;
  s.StepSum = 0;
  while (s.StepSum < s.VertSpeed) {
    s.StepSum += 0.25;
    if (s.ShipY < kTopY) {
      s.ShipY = kTopY;
      return;
    }
    if (s.ShipY > s.GroundY) {
      s.ShipY = s.GroundY;
      return;
    }
    s.ShipY += 2 - s.VertDir;
    Canvas.Draw(s.ShipX, s.ShipY, s.ShipImage);
    if (OnPad(s)) return;
  }
}

// A ship on the ground is lost, whatever its speed.
void TForm1::GroundTest() {
  if (State.Outcome == 0 && State.ShipY == State.GroundY) LoseShip(kLostSpeed);
}

// A ship on the pad lands in its centre at kFastestLanding or slower, and is lost otherwise: judged by its
// speed in the centre, on the edge at kLostSpeed. A landing stops the timer at once.
void TForm1::PadTest() {
  GameState& s = State;
  if (s.Outcome != 0 || !OnPad(s)) return;
  if (!InPadCentre(s)) {
    LoseShip(kLostSpeed);
  } else if (s.VertSpeed > kFastestLanding) {
    LoseShip(s.VertSpeed);
  } else {
    s.LandingSpeed = s.VertSpeed;
    s.Outcome = 2;
    qor02();
    Timer1.SetEnabled(false);
  }
}

// The verdict on the speed, then the ship stops where it is for the crash animation; the timer runs on.
void TForm1::LoseShip(double landingSpeed) {
  State.LandingSpeed = landingSpeed;
  State.Outcome = 1;
  qor02();
  State.VertSpeed = 0;
}

// The explosion frames on the ticks after a loss, counting the tick of the loss as the first, drawn where
// the ship was lost; the 34th tick stops the timer.
void TForm1::CrashAnimation() {
  GameState& s = State;
  if (s.Outcome != 1) return;
  const std::pair<std::int32_t, TBitmap*> frames[] = {{1, s.BlastImage1},  {8, s.BlastImage2},
                                                      {16, s.BlastImage3}, {20, s.BlastImage4},
                                                      {24, s.BlastImage5}, {30, s.BlastImage6}};
  s.BlastTick += 1;
  for (const auto& [tick, frame] : frames)
    if (s.BlastTick == tick) Canvas.Draw(s.ShipX, s.ShipY, frame);
  if (s.BlastTick == 34) Timer1.SetEnabled(false);
}
