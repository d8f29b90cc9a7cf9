// This machine's services for a game window: the shared font, the loop's clock, SDL_mixer, seeded random.
#include "platform/MachineServices.h"

#include "platform/TApplication.h"
#include "platform/TextRenderer.h"

FormServices MachineServices() {
  return {TextRenderer::Shared(), Application.LoopClock(), MakeMixerSoundDevice(),
          std::make_unique<ClockSeededRandom>()};
}
