// This machine's services for a game window: the shared font, the loop's clock, SDL_mixer, seeded random.
#include "platform/app/MachineServices.h"

#include "platform/app/TApplication.h"
#include "platform/drawing/TextRenderer.h"
#include "platform/sound/MixerSoundDevice.h"

FormServices MachineServices() {
  // Said in the system's box, where a program started from the desktop has no stderr to read.
  Application.ShowWhenOpen(TextRenderer::Shared().MissingFont());
  return {TextRenderer::Shared(), Application.LoopClock(), MakeMixerSoundDevice(),
          std::make_unique<ClockSeededRandom>()};
}
