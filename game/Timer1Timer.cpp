// The flight tick: sideways pass, gravity, vertical pass, ground and pad tests, then the crash animation.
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

  if (s.ShipY == s.GroundY && s.Outcome == 0) {
    s.LandingSpeed = 18.0;
    s.Outcome = 1;
    qor02();
    s.VertSpeed = 0;
  }

  if (s.PadX - 50 < s.ShipX && s.ShipX < s.PadX + 75 && s.ShipY + 26 == s.PadY && s.Outcome == 0) {
    if (s.PadX - 35 < s.ShipX && s.ShipX < s.PadX + 45) {
      s.LandingSpeed = s.VertSpeed;
      if (s.VertSpeed > 3.0) {
        s.Outcome = 1;
        qor02();
        s.VertSpeed = 0;
      } else {
        s.Outcome = 2;
        qor02();
        Timer1.SetEnabled(false);
      }
    } else {
      s.LandingSpeed = 18.0;
      s.Outcome = 1;
      qor02();
      s.VertSpeed = 0;
    }
  }

  if (s.Outcome == 1) {
    s.BlastTick += 1;
    switch (s.BlastTick) {
      case 1:
        Canvas.Draw(s.ShipX, s.ShipY, s.BlastImage1);
        break;
      case 8:
        Canvas.Draw(s.ShipX, s.ShipY, s.BlastImage2);
        break;
      case 16:
        Canvas.Draw(s.ShipX, s.ShipY, s.BlastImage3);
        break;
      case 20:
        Canvas.Draw(s.ShipX, s.ShipY, s.BlastImage4);
        break;
      case 24:
        Canvas.Draw(s.ShipX, s.ShipY, s.BlastImage5);
        break;
      case 30:
        Canvas.Draw(s.ShipX, s.ShipY, s.BlastImage6);
        break;
      case 34:
        Timer1.SetEnabled(false);
        break;
      default:
        break;
    }
  }
}
