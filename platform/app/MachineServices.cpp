// This machine's services for a game window: the shared font, the loop's clock, SDL_mixer, seeded random.
#include "platform/app/MachineServices.h"

#include "platform/app/LoopWatcher.h"
#include "platform/app/TApplication.h"
#include "platform/drawing/TextRenderer.h"
#include "platform/sound/MixerSoundDevice.h"

FormServices MachineServices() {
  // Said in the system's box, where a program started from the desktop has no stderr to read.
  Application.ShowWhenOpen(TextRenderer::Shared().MissingFont());
  std::unique_ptr<RandomSource> random = std::make_unique<ClockSeededRandom>();
  if (LoopWatcher* watcher = WatchingLoop()) {
    if (auto replacement = watcher->ReplacementRandom())
      random = std::move(replacement);
    else
      random = std::make_unique<WatchedRandom>(std::move(random));
  }
  return {TextRenderer::Shared(), Application.LoopClock(), MakeMixerSoundDevice(), std::move(random)};
}
