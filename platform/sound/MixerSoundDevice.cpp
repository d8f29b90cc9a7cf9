// The sound system behind the media player: SDL_mixer on the machine's audio device.
#include "platform/sound/MixerSoundDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Exceptions.h"
#include "platform/sound/CueFile.h"

namespace {

// The process's audio device, found on first use; without one the game stays silent. It is open only while a
// cue is loaded or playing: an open device's thread wakes at every buffer even when paused, and keeps the
// sound server from suspending. A thread of its own closes it a while after the last cue has ended, as
// closing waits for the device's thread to finish a buffer (about 45 ms), which the game loop must not.
// In a page the device stays open from the start: a page has no threads to close it from, and the browser
// lets its sound output start only with a user gesture, after which a newly opened one would stay silent.
class AudioOutput {
 public:
  static AudioOutput& Get() {
    static AudioOutput output;
    return output;
  }
  bool Available() const { return available_; }
  // Every mixer call is made holding this, so that the device is never closed under one.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(device_); }
  // Opens the device again if it was closed, and keeps it open until Release; the caller holds Lock().
  bool Hold() {
    held_ = true;
    if (!open_) open_ = Open();
    return open_;
  }
  // The cue is playing or gone: the device may close once nothing plays. The caller holds Lock().
  void Release() {
#ifndef __EMSCRIPTEN__
    held_ = false;
    RequestClose();
#endif
  }
  bool IsOpen() const {
    return open_;
  }

 private:
  AudioOutput() {
    // A wave cut short, or claiming more samples than it holds, is refused rather than played up to the cut.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    if (!Open()) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    open_ = true;
    available_ = true;
#ifdef __EMSCRIPTEN__
    held_ = true;  // never closed
#else
    closer_ = std::thread([this] { CloseWhenIdle(); });
    RequestClose();
#endif
  }
  ~AudioOutput() {
    {
      const std::lock_guard<std::mutex> flag(flag_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (closer_.joinable()) closer_.join();
  }

  static bool Open() {
    // The device plays in the cues' own format, 22050 Hz mono, so that the verdict loads a cue without
    // resampling it (at 44100 Hz stereo that took 5.8 ms of the landing tick); 512 frames keep the 23 ms
    // buffer of 1024 at 44100 Hz.
    if (Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 1, 512) != 0) return false;
    Mix_AllocateChannels(4);
    Mix_ChannelFinished(ChannelDone);
    return true;
  }
  // Called by the mixer when a channel stops, on the device's thread or on one that halts it: only a flag.
  static void ChannelDone(int /*channel*/) {
    Get().RequestClose();
  }
  void RequestClose() {
    {
      const std::lock_guard<std::mutex> flag(flag_);
      closeRequested_ = true;
    }
    wake_.notify_one();
  }
  // Closes the device once no cue has been asked for or has ended for kIdleBeforeClose. Closing holds the
  // mixer for about 45 ms; waiting that long first keeps it away from the verdicts of a game in progress.
  void CloseWhenIdle() {
    std::unique_lock<std::mutex> flag(flag_);
    for (;;) {
      wake_.wait(flag, [this] { return closeRequested_ || stopping_; });
      while (closeRequested_ && !stopping_) {
        closeRequested_ = false;
        wake_.wait_for(flag, kIdleBeforeClose, [this] { return closeRequested_ || stopping_; });
      }
      if (stopping_) return;
      flag.unlock();
      {
        const std::lock_guard<std::mutex> device(device_);
        if (open_ && !held_ && Mix_Playing(-1) == 0) {
          Mix_CloseAudio();
          open_ = false;
        }
      }
      flag.lock();
    }
  }

  static constexpr std::chrono::seconds kIdleBeforeClose{2};
  bool available_ = false;
  std::mutex device_;  // the mixer's calls, open_ and held_
  bool open_ = false;
  bool held_ = false;
  std::mutex flag_;  // closeRequested_ and stopping_; never held while calling the mixer
  std::condition_variable wake_;
  bool closeRequested_ = false;
  bool stopping_ = false;
  std::thread closer_;
};

// The sound system's own refusal of a cue, after the cue's name: its words do not say which file they mean.
EMCIDeviceError Refused(const std::string& path, std::string why) {
  while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
  return EMCIDeviceError("Cannot play " + path + ": " + (why.empty() ? "refused by the sound system" : why));
}

class MixerSoundDevice final : public SoundDevice {
 public:
  ~MixerSoundDevice() override { Unload(); }

  void Load(const std::string& path) override {
    Unload();
    // Read and checked here first, so that a missing file is reported as one ("Couldn't open ...") and the
    // sound system only ever decodes a short wave from memory.
    const std::vector<std::uint8_t> bytes = ReadCue(path);
    CheckWave(bytes, path);
    SDL_RWops* file = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!file) throw Refused(path, SDL_GetError());
    AudioOutput& output = AudioOutput::Get();
    if (output.Available()) {
      const auto lock = output.Lock();
      if (output.Hold()) {
        chunk_ = Mix_LoadWAV_RW(file, 1);
        if (!chunk_) {
          output.Release();
          throw Refused(path, Mix_GetError());
        }
        return;
      }
      output.Release();
    }
    // No audio device: still read the file, so that a broken cue is reported the same way.
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(file, 1, &format, &buffer, &length)) throw Refused(path, SDL_GetError());
    SDL_FreeWAV(buffer);
  }

  bool Start() override {
    if (!chunk_) return false;
    AudioOutput& output = AudioOutput::Get();
    const auto lock = output.Lock();
    channel_ = output.Hold() ? Mix_PlayChannel(-1, chunk_, 0) : -1;
    output.Release();
    return channel_ >= 0;
  }

  void Unload() override {
    if (!chunk_) return;
    AudioOutput& output = AudioOutput::Get();
    const auto lock = output.Lock();
    Mix_FreeChunk(chunk_);  // halts any channel still playing it
    chunk_ = nullptr;
    channel_ = -1;
    output.Release();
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

int PlayingSoundCues() {
  AudioOutput& output = AudioOutput::Get();
  if (!output.Available()) return 0;
  const auto lock = output.Lock();
  return output.IsOpen() ? Mix_Playing(-1) : 0;
}

bool SoundOutputOpen() {
  AudioOutput& output = AudioOutput::Get();
  const auto lock = output.Lock();
  return output.IsOpen();
}
