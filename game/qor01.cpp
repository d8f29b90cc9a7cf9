// The reset: the ship back at its start, speeds and outcome cleared, the pad placed at random.
#include <cmath>

#include "ui/Qorpas.h"

void TForm1::qor01() {
  State.Score = 0;
  State.VertDir = 1;
  State.ShipY = 30;
  State.VertSpeed = 0;
  State.StepSum = 0;
  State.Outcome = 0;
  State.BlastTick = 0;
  State.ShipX = 180;
  State.HorzDir = 2;
  State.HorzSpeed = 0;
  State.LandingSpeed = 0;
  State.GroundY = 500;
  random_->Randomize();
  State.PadX = static_cast<std::int32_t>(std::trunc(390 * random_->Random() + 20));
  State.PadY = static_cast<std::int32_t>(std::trunc(80 * random_->Random() + 430));
}
