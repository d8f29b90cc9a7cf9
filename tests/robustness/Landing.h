// Brings a game to each of its three verdicts with the sound on, and checks the result screen it leaves.
#pragma once

#include <string>
#include <vector>

#include "support/GameFixture.h"

// A verdict, its sound cue and the rank it shows; touchdown is the falling speed before the last tick's
// gravity.
struct Cue {
  const char* file;
  double touchdown;
  std::uint8_t outcome;
  const char* rank;
};

inline constexpr Cue kCues[] = {
    {"rudo00.wav", 0.75, 2, "You is grand master."},
    {"rudo01.wav", 2.0, 2, "You is advanced."},
    {"rudo02.wav", 3.5, 1, "The ship was lost."},
};

struct ReportedError {
  std::string message;
  std::string type;
  bool isDeviceError = false;
};

// Paints, switches the sound on, starts the first game, then sets the ship one pixel above the pad at the
// given speed and runs the tick that touches down. Returns what the game reported meanwhile.
std::vector<ReportedError> TouchDownWithSound(Game& game, double touchdown);
// The same for a game already started after a verdict (Space pressed), the sound still on.
std::vector<ReportedError> TouchDownAgain(Game& game, double touchdown);
// The touchdown of one cue in a run of games through kCues: the first switches the sound on and starts the
// game, the later ones come after Space. `first` is true before the run's first touchdown and false after it.
std::vector<ReportedError> TouchDownInTurn(Game& game, const Cue& cue, bool& first);
// The result screen of the cue's verdict is drawn and the game awaits Space.
void ExpectResultScreen(Game& game, const Cue& cue);
// Space after the verdict starts the next game.
void ExpectNextGameStarts(Game& game);
