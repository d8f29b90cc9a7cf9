// The verdict: the rank of the touchdown speed, its sound cue, and the result screen.
#include <cmath>
#include <filesystem>
#include <string>

#include "platform/base/Exceptions.h"
#include "ui/Qorpas.h"

namespace {

// The wave file of a cue, named after the directory that holds it.
std::string CueFile(const std::string& directory, const char* name) {
  return directory + static_cast<char>(std::filesystem::path::preferred_separator) + name;
}

// The speed in hundredths as the result screen shows it: "0.25", "3.00", "0.0" for a standstill;
// from 10 on, every digit of the whole part ("12.00").
std::string SpeedText(std::int32_t score, double landingSpeed) {
  std::string text = std::to_string(score);
  if (score >= 1000) return std::to_string(score / 100) + "." + text.substr(text.size() - 2);
  if (landingSpeed < 1.0) text = "0" + text;
  return text.substr(0, 1) + "." + text.substr(1);
}

}  // namespace

void TForm1::qor02() {
  GameState& s = State;
  Canvas.Font.Size = 18;

  if (s.LandingSpeed <= 3.0) s.ScratchText = "You is beginner.";
  if (s.LandingSpeed <= 2.5) s.ScratchText = "You is novice.";
  if (s.LandingSpeed <= 2.25) s.ScratchText = "You is advanced.";
  if (s.LandingSpeed <= 2.0) s.ScratchText = "You is expert.";
  if (s.LandingSpeed <= 1.75) s.ScratchText = "You is master.";
  if (s.LandingSpeed <= 1.0) s.ScratchText = "You is grand master.";
  if (s.LandingSpeed > 3.0) s.ScratchText = "The ship was lost.";

  if (s.SoundState == "On" && !s.AwaitingStart) {
    const char* cue = s.LandingSpeed <= 1.0   ? "rudo00.wav"
                      : s.LandingSpeed <= 3.0 ? "rudo01.wav"
                                              : "rudo02.wav";
    MediaPlayer1.FileName = CueFile(s.StartDir, cue);
    // A cue that cannot be opened is reported; the result screen is still drawn and the next game can start.
    try {
      MediaPlayer1.Open();
      MediaPlayer1.Play();
    } catch (const EMCIDeviceError& error) {
      if (ReportError) ReportError(error);
    }
  }

  s.Score = static_cast<std::int32_t>(std::trunc(s.LandingSpeed * 100));
  Canvas.TextOut(200, 50, s.ScratchText);
  s.ScratchText = SpeedText(s.Score, s.LandingSpeed);
  if (s.LandingSpeed != 18.0) Canvas.TextOut(230, 80, "(" + s.ScratchText + ")");
  Canvas.TextOut(200, 110, "Press Space to begin...");
  DrawSpeedIndicator();
  s.AwaitingStart = true;
}
