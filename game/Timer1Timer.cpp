// The flight tick: sideways pass, gravity, vertical pass, ground and pad tests, then the crash animation.
#include <utility>

#include "ui/Qorpas.h"

void TForm1::Timer1Timer(TObject* /*Sender*/) {
  GameState& s = State;
  if (s.Outcome == 0) {
    // Sideways, one pixel a step; a step past a side limit is not drawn and leaves the ship on the limit.
    s.StepSum = 0;
    const double drift = s.HorzSpeed < 0 ? -s.HorzSpeed : s.HorzSpeed;
    while (drift > s.StepSum) {
      s.StepSum += 0.25;
      s.ShipX += 2 - s.HorzDir;
      if (s.ShipX >= 6 && s.ShipX <= 442) Canvas.Draw(s.ShipX, s.ShipY, s.ShipImage);
      if (s.ShipX < 6) s.ShipX = 6;
      if (s.ShipX > 442) s.ShipX = 442;
    }

    // Gravity, only between the top limit and the ground.
    if (s.ShipY >= 26 && s.ShipY <= s.GroundY) {
      if (s.VertDir == 1 || (s.VertSpeed > -0.03 && s.VertSpeed < 0.03)) {
        s.VertDir = 1;
        s.VertSpeed += 0.25;
      } else if (s.VertDir == 3 && s.VertSpeed > 0) {
        s.VertSpeed -= 0.25;
      }
    }

    // Vertically, one pixel a step; the limits are tested before each move, the pad level after it.
    s.StepSum = 0;
    while (s.StepSum < s.VertSpeed) {
      s.StepSum += 0.25;
      if (s.ShipY < 26) {
        s.ShipY = 26;
        break;
      }
      if (s.ShipY > s.GroundY) {
        s.ShipY = s.GroundY;
        break;
      }
      s.ShipY += 2 - s.VertDir;
      Canvas.Draw(s.ShipX, s.ShipY, s.ShipImage);
      if (s.PadX - 50 < s.ShipX && s.ShipX < s.PadX + 75 && s.ShipY + 26 == s.PadY) break;
    }
  }

  // A lost ship: the verdict on its speed, then it stops where it is for the crash animation.
  auto lose = [&](double landingSpeed) {
    s.LandingSpeed = landingSpeed;
    s.Outcome = 1;
    qor02();
    s.VertSpeed = 0;
  };

  if (s.ShipY == s.GroundY && s.Outcome == 0) lose(18.0);

  if (s.PadX - 50 < s.ShipX && s.ShipX < s.PadX + 75 && s.ShipY + 26 == s.PadY && s.Outcome == 0) {
    const bool centre = s.PadX - 35 < s.ShipX && s.ShipX < s.PadX + 45;
    if (!centre) {
      lose(18.0);
    } else if (s.VertSpeed > 3.0) {
      lose(s.VertSpeed);
    } else {
      s.LandingSpeed = s.VertSpeed;
      s.Outcome = 2;
      qor02();
      Timer1.SetEnabled(false);
    }
  }

  if (s.Outcome == 1) {
    // The explosion frames and the ticks they come on, counting the tick of the loss as the first.
    const std::pair<std::int32_t, TBitmap*> frames[] = {{1, s.BlastImage1},  {8, s.BlastImage2},
                                                        {16, s.BlastImage3}, {20, s.BlastImage4},
                                                        {24, s.BlastImage5}, {30, s.BlastImage6}};
    s.BlastTick += 1;
    for (const auto& [tick, frame] : frames)
      if (s.BlastTick == tick) Canvas.Draw(s.ShipX, s.ShipY, frame);
    if (s.BlastTick == 34) Timer1.SetEnabled(false);
  }
}
