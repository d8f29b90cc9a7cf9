// The services a game window runs on (font, clock, sound system, random generator), and this machine's.
#pragma once

#include <memory>

#include "platform/base/Random.h"
#include "platform/sound/SoundDevice.h"

class Clock;
class TextRenderer;

struct FormServices {
  TextRenderer& text;
  const Clock& clock;  // the timers' clock: the one the message loop waits on
  std::unique_ptr<SoundDevice> sound;
  std::unique_ptr<RandomSource> random;
};

// Called when the program's window is built (after Application.Initialize); gives the font all canvases
// share, the message loop's clock, the sound system and a generator seeded from the clock.
FormServices MachineServices();
