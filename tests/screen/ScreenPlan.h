// A recorded game's script turned into the steps that play it on a real screen (a window on X, the page in a
// browser, the Windows build under Wine): the keys and clicks to send, the pacing of a flight as the real
// loop runs its ticks, and at every rest point the picture the off-screen game shows there, to wait for.
#pragma once

#include <string>
#include <vector>

#include "platform/drawing/Framebuffer.h"
#include "replay/Replay.h"

struct ScreenStep {
  enum class Kind {
    Key,     // send the key `name` (the script's key names: Space Up Left Right PageUp PageDown S 1 2 Esc)
    Click,   // press and release the mouse button `name` (left, right, middle) at (x, y) of the drawing area
    Flight,  // the key just sent started a flight: the pacing counts from the moment it was sent
    Pace,    // wait until `ms` milliseconds after the flight started (the ticks the script lets pass)
    Rest,    // the game is at rest: wait until the screen shows `picture` exactly
    Check,   // wait until the screen check `check` holds (a "screen" line of the script)
  };
  Kind kind;
  std::string name;
  int x = 0;
  int y = 0;
  long long ms = 0;
  std::string check;
  Framebuffer picture;
  std::string line;  // the script's line the step comes from, to say where a wait gave up
};

// The steps of the script, played on the off-screen game as it goes. Throws std::runtime_error for a script
// a real screen cannot play: draws (the real game draws its pads itself: give a seed instead).
std::vector<ScreenStep> PlanOf(const Recording& recording);
