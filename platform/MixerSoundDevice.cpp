// The sound system behind the media player: SDL_mixer on the machine's audio device.
#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#include "platform/Exceptions.h"
#include "platform/TMediaPlayer.h"

namespace {

// The process's audio device, opened once on first use. Without one the game stays silent.
class AudioOutput {
 public:
  static AudioOutput& Get() {
    static AudioOutput output;
    return output;
  }
  bool Available() const { return available_; }

 private:
  AudioOutput() {
    // A wave cut short, or claiming more samples than it holds, is refused rather than played up to the cut.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    // The device plays in the cues' own format, 22050 Hz mono, so that the verdict loads a cue without
    // resampling it (at 44100 Hz stereo that took 5.8 ms of the landing tick); 512 frames keep the 23 ms
    // buffer of 1024 at 44100 Hz.
    if (Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 1, 512) != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    Mix_AllocateChannels(4);
    available_ = true;
  }
  bool available_ = false;
};

class MixerSoundDevice final : public SoundDevice {
 public:
  ~MixerSoundDevice() override { Unload(); }

  void Load(const std::string& path) override {
    Unload();
    // Opened here first, so that a missing file is reported as one ("Couldn't open ...").
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) throw EMCIDeviceError(SDL_GetError());
    if (AudioOutput::Get().Available()) {
      chunk_ = Mix_LoadWAV_RW(file, 1);
      if (!chunk_) throw EMCIDeviceError(Mix_GetError());
      return;
    }
    // No audio device: still read the file, so that a broken cue is reported the same way.
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(file, 1, &format, &buffer, &length)) throw EMCIDeviceError(SDL_GetError());
    SDL_FreeWAV(buffer);
  }

  bool Start() override {
    if (!chunk_) return false;
    channel_ = Mix_PlayChannel(-1, chunk_, 0);
    return channel_ >= 0;
  }

  void Unload() override {
    if (!chunk_) return;
    Mix_FreeChunk(chunk_);  // halts any channel still playing it
    chunk_ = nullptr;
    channel_ = -1;
  }

 private:
  Mix_Chunk* chunk_ = nullptr;
  int channel_ = -1;
};

}  // namespace

std::unique_ptr<SoundDevice> MakeMixerSoundDevice() {
  return std::make_unique<MixerSoundDevice>();
}

void PrepareSoundOutput() {
  static_cast<void>(AudioOutput::Get());
}
