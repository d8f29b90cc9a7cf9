// The sound system behind the media player: SDL_mixer on the machine's audio device.
#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Exceptions.h"
#include "platform/sound/TMediaPlayer.h"

namespace {

// A cue is a short sound (the game's own are a few kB): a file larger than this is refused unread, so that
// a link to /dev/zero, a huge or a sparse file never gets into memory or holds up the landing tick. 1 MiB
// holds about 6 s of 16-bit stereo at 44.1 kHz, more than the longest cue allowed below.
constexpr std::size_t kMostCueBytes = std::size_t{1} << 20;
// Longer cues are refused before they are decoded: a wave of a few kB at 1 Hz would otherwise be converted
// into hundreds of MB at the device's rate, and any long cue costs the landing tick its conversion.
constexpr double kMostCueSeconds = 4.0;
// The most channels (7.1 sound) and samples a second (studio rates) a cue's format may have.
constexpr std::uint32_t kMostChannels = 8;
constexpr std::uint32_t kMostRate = 384000;

// The error text for a cue that cannot be opened, as the sound system words it.
EMCIDeviceError CannotOpen(const std::string& path) {
  return EMCIDeviceError("Couldn't open " + path);
}
EMCIDeviceError CannotPlay(const std::string& path, const std::string& why) {
  return EMCIDeviceError("Cannot play " + path + ": " + why);
}

// open() for a path of any length: when it is longer than the system takes in one call, it is followed
// folder by folder from where it starts, each name as given.
int OpenPath(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags);
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  int folder = open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::size_t at = 0;
  while (folder >= 0) {
    while (at < path.size() && path[at] == '/') ++at;
    const std::size_t slash = path.find('/', at);
    const std::string name = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (slash == std::string::npos) {
      const int file = openat(folder, name.c_str(), flags);
      const int error = errno;
      close(folder);
      errno = error;
      return file;
    }
    const int next = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    close(folder);
    errno = error;
    folder = next;
    at = slash + 1;
  }
  return -1;
}

// The cue's bytes: only a regular file (a FIFO or a device is never waited on or read), at most
// kMostCueBytes of it.
std::vector<std::uint8_t> ReadCue(const std::string& path) {
  if (path.empty()) throw CannotOpen(path);
  const int fd = OpenPath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw CannotOpen(path);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    throw CannotOpen(path);
  }
  if (static_cast<std::uintmax_t>(info.st_size) > kMostCueBytes) {
    close(fd);
    throw CannotPlay(path, "larger than a sound cue may be (1 MiB)");
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Room for the size the file says it has and one byte more, to see it end; more only as it proves longer
  // (a file of the system's own, or one that grows), up to one byte past the limit.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > kMostCueBytes) break;
      bytes.resize(std::min(bytes.size() * 2, kMostCueBytes + 1));
    }
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      throw CannotOpen(path);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  if (got > kMostCueBytes) throw CannotPlay(path, "larger than a sound cue may be (1 MiB)");
  bytes.resize(got);
  return bytes;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
bool IsTag(const std::vector<std::uint8_t>& b, std::size_t at, const char* tag) {
  return b.size() >= at + 4 && std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

// Refuses what is not a wave, a wave whose data chunk claims more than the file holds, and one that would
// play longer than kMostCueSeconds, all before the sound system decodes anything. What the header leaves
// open (no format chunk, zero channels) the sound system refuses itself. Other formats the mixer knows
// (MIDI, trackers, Ogg...) are refused: it decodes them whole into memory, and a few bytes of MIDI or a
// looping module describe hours of sound.
void CheckWave(const std::vector<std::uint8_t>& b, const std::string& path) {
  if (!IsTag(b, 0, "RIFF") || !IsTag(b, 8, "WAVE")) throw CannotPlay(path, "not a wave file");
  std::uint16_t tag = 0;
  std::uint32_t channels = 0;
  std::uint32_t rate = 0;
  std::uint32_t bits = 0;
  bool format = false;
  std::uint64_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint64_t length = Le32(b, at + 4);
    const std::uint64_t body = at + 8;
    if (IsTag(b, at, "fmt ")) {
      // One format, whole, and within what a sound card plays: the sound system's loader has been seen to
      // free memory twice on a second format or on 136 channels (SDL 2.32), so it never sees such a header.
      if (format || length < 16 || body + 16 > b.size()) throw CannotPlay(path, "not a wave file");
      tag = Le16(b, body);
      channels = Le16(b, body + 2);
      rate = Le32(b, body + 4);
      bits = Le16(b, body + 14);
      if (tag == 0xFFFE && length >= 26 && body + 26 <= b.size()) tag = Le16(b, body + 24);  // extensible
      format = true;
      if (channels < 1 || channels > kMostChannels || rate < 1 || rate > kMostRate)
        throw CannotPlay(path, "not a sound format a cue can have");
    } else if (IsTag(b, at, "data")) {
      if (length > b.size() - body)
        throw CannotPlay(path, "its header claims more sound than the file holds");
      if (!format) throw CannotPlay(path, "not a wave file");
      // The adaptive PCM formats decode 4 bits into a sample, whatever the header says.
      const std::uint64_t sampleBits = tag == 0x0002 || tag == 0x0011 ? 4 : bits;
      if (sampleBits == 0) return;
      const double seconds = static_cast<double>(length * 8 / (sampleBits * channels)) / rate;
      if (seconds > kMostCueSeconds) throw CannotPlay(path, "longer than a sound cue may be (4 seconds)");
      return;
    }
    at = body + length + (length & 1);
  }
}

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
    if (!file) throw EMCIDeviceError(SDL_GetError());
    AudioOutput& output = AudioOutput::Get();
    if (output.Available()) {
      const auto lock = output.Lock();
      if (output.Hold()) {
        chunk_ = Mix_LoadWAV_RW(file, 1);
        if (!chunk_) {
          output.Release();
          throw EMCIDeviceError(Mix_GetError());
        }
        return;
      }
      output.Release();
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
