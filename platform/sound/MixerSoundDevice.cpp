// The sound system behind the media player: SDL_mixer on the machine's audio device.
#include "platform/sound/MixerSoundDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/sound/CueFile.h"
#include "platform/sound/DeviceClosing.h"

namespace {

// The process's audio device, found on first use; without one the game stays silent. It is open only while a
// cue is loaded or playing: an open device's thread wakes at every buffer even when paused, and keeps the
// sound server from suspending. A thread of its own closes it a while after the last cue has ended, and at
// once when it has stopped, as closing waits for the device's thread to finish a buffer (about 45 ms, and for
// as long as a sink that plays nothing holds it), which the game loop must not.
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
  // Opens the device again if it was closed or its sound server has gone, and keeps it open until Release;
  // the caller holds Lock(). A device closing is waited for at most kMostCloseWait, once: past that the close
  // waits for SDL's device thread, which waits for the server for as long as its sink plays nothing, and the
  // cues are silent until it is gone (said once on stderr).
  bool Hold() {
    held_ = true;
    if (open_ && !Connected()) {
      // A device whose server went away, or whose sink stopped taking samples, plays into nothing, also once
      // the server is back: closed on the closer's thread, never here.
      open_ = false;
      closing_ = true;
      {
        const std::lock_guard<std::mutex> flag(flag_);
        closeStopped_ = true;
      }
      wake_.notify_one();
    }
    if (closing_ && !waitedOut_) {
      // Closing takes about 45 ms, and 50 to 100 ms once the server has gone; the wait gives up the lock.
      std::unique_lock<std::mutex> held(device_, std::adopt_lock);
      waitedOut_ = !closed_.wait_for(held, kMostCloseWait, [this] { return !closing_; });
      held.release();
    }
    if (closing_) {
      if (!toldClosing_)
        std::fprintf(stderr, "The sound device does not close: the cues are silent until it has.\n");
      toldClosing_ = true;
      return false;
    }
    if (!open_ && DeviceClosesWhenIdle()) open_ = OpenAfresh();
    return open_;
  }
  // The cue is playing or gone: the device may close once nothing plays. The caller holds Lock().
  void Release() {
    if (!DeviceClosesWhenIdle()) return;
    held_ = false;
    RequestClose();
  }
  // Frees what the mixer may still use once the closing device is gone; at once where none closes. The
  // caller holds Lock().
  void FreeAfterClose(std::shared_ptr<void> thing) {
    if (closing_) afterClose_.push_back(std::move(thing));
  }
  // A device is closing, no longer open for cues. The caller holds Lock().
  bool Closing() const { return closing_; }
  bool IsOpen() const {
    return open_;
  }

 private:
  AudioOutput() {
    // A wave cut short, or claiming more samples than it holds, is refused rather than played up to the cut.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    if (!DeviceClosesWhenIdle()) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
      if (!Open()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
      }
      open_ = available_ = held_ = true;  // never closed
      return;
    }
    // On a desktop the device opens only for the first cue, so that an idle game holds no stream from its start
    // on; the driver is chosen and started now. The sound server may start, stop or come back at any time: a
    // device that cannot open is tried again at the next cue.
    available_ = true;
    static_cast<void>(SDL_InitSubSystem(SDL_INIT_AUDIO));
    closer_ = std::thread([this] { CloseWhenIdle(); });
  }
  ~AudioOutput() {
    {
      const std::lock_guard<std::mutex> flag(flag_);
      stopping_ = true;
    }
    wake_.notify_one();
    bool stuck = false;
    {
      const std::lock_guard<std::mutex> device(device_);
      leaving_ = true;
      stuck = closing_;
      if (stuck) exiting.store(true);
    }
    // A close that waits for the server is left to the process's end: the game ends at once.
    if (stuck && closer_.joinable()) closer_.detach();
    if (closer_.joinable()) closer_.join();
  }

  // Opens the device, and where that fails starts SDL's sound anew and tries once more: SDL keeps the driver
  // it chose when its sound started (ALSA, when no sound server ran yet, which then never reaches a later
  // server).
  bool OpenAfresh() {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0 && Open()) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Open();
  }
  // Whether the open device still plays: SDL stops a device whose server or hardware went away.
  bool Connected() const {
    return device_id_ == 0 || SDL_GetAudioDeviceStatus(device_id_) != SDL_AUDIO_STOPPED;
  }

  bool Open() {
    // The device plays in the cues' own format, 22050 Hz mono, so that the verdict loads a cue without
    // resampling it (at 44100 Hz stereo that took 5.8 ms of the landing tick); 512 frames keep the 23 ms
    // buffer of 1024 at 44100 Hz.
    if (Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 1, 512) != 0) return false;
    Mix_AllocateChannels(4);
    Mix_ChannelFinished(ChannelDone);
    device_id_ = MixerDevice();
    return true;
  }
  // The device the mixer opened, the only one this program opens: SDL 2 numbers open devices from 1 to 16 and
  // the mixer starts its device at once. 0 when none is found.
  static SDL_AudioDeviceID MixerDevice() {
    SDL_AudioDeviceID found = 0;
    for (SDL_AudioDeviceID id = 1; id <= 16 && found == 0; ++id)
      if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) found = id;
    SDL_ClearError();  // the numbers not in use were each an error
    return found;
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
  // Closes the device once no cue has been asked for or has ended for kIdleBeforeClose, and a stopped one
  // at once. Closing takes about 45 ms, and as long as the server takes when its sink plays nothing: the
  // mixer's lock is not held meanwhile, and no one calls the mixer until the device is gone (closing_).
  void CloseWhenIdle() {
    std::unique_lock<std::mutex> flag(flag_);
    for (;;) {
      wake_.wait(flag, [this] { return closeRequested_ || closeStopped_ || stopping_; });
      while (closeRequested_ && !closeStopped_ && !stopping_) {
        closeRequested_ = false;
        wake_.wait_for(flag, kIdleBeforeClose,
                       [this] { return closeRequested_ || closeStopped_ || stopping_; });
      }
      if (stopping_) return;
      closeStopped_ = false;
      flag.unlock();
      bool close = false;
      {
        const std::lock_guard<std::mutex> device(device_);
        if (leaving_) return;
        if (closing_ || (open_ && !held_ && Mix_Playing(-1) == 0)) {
          close = true;
          open_ = false;
          closing_ = true;
        }
      }
      if (close) {
        Mix_CloseAudio();
        if (exiting.load()) return;  // the process ends: this object is going
        std::vector<std::shared_ptr<void>> done;
        {
          const std::lock_guard<std::mutex> device(device_);
          closing_ = false;
          toldClosing_ = waitedOut_ = false;
          done.swap(afterClose_);
          done.clear();  // the mixer's calls of freeing them under its lock
        }
        closed_.notify_all();
      }
      flag.lock();
    }
  }

  static constexpr std::chrono::seconds kIdleBeforeClose{2};
  static constexpr std::chrono::milliseconds kMostCloseWait{250};
  bool available_ = false;
  std::mutex device_;  // the mixer's calls (none while closing_), open_, held_ and what follows to device_id_
  bool open_ = false;
  bool held_ = false;
  bool leaving_ = false;      // the process ends: no close begins
  bool closing_ = false;      // the closer is closing the device, off the mixer's lock
  bool toldClosing_ = false;  // the silence while closing said on stderr
  bool waitedOut_ = false;    // the close in progress was waited for in vain
  std::condition_variable closed_;  // closing_ has ended
  std::vector<std::shared_ptr<void>> afterClose_;  // freed once the closing device is gone
  SDL_AudioDeviceID device_id_ = 0;  // the mixer's device while open_
  std::mutex flag_;  // closeRequested_, closeStopped_ and stopping_; never held while calling the mixer
  std::condition_variable wake_;
  bool closeRequested_ = false;
  bool closeStopped_ = false;  // a stopped device to close at once
  bool stopping_ = false;
  static inline std::atomic<bool> exiting{false};  // the process ends with a close left waiting
  std::thread closer_;
};

// The sound system's own refusal of a cue, after the cue's name: its words do not say which file they mean.
EMCIDeviceError Refused(const std::string& path, std::string why) {
  while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
  return EMCIDeviceError("Cannot play " + path + ": " + (why.empty() ? "refused by the sound system" : why));
}

// How long the verdict waits for a cue's file to open, show its header and give its first samples: past that
// the file stalls (a network share gone quiet, a disk spinning up) and the cue is silence; the game goes on.
// Reads of 150 ms each still play, each taking two reads to get there.
constexpr std::chrono::milliseconds kMostCueOpenWait{500};
// The usual wave header, read at once, and the first samples' piece, which holds a whole cue of the game's.
constexpr std::size_t kHeaderBytes = 44;
constexpr std::size_t kFirstSampleBytes = std::size_t{256} << 10;
constexpr std::size_t kNextSampleBytes = std::size_t{64} << 10;

// A cue's file opened, checked and read on a thread of its own, so that no read of it ever runs on the game's
// thread or on the device's, nor under a lock either takes: a read that stalls holds up only this thread,
// which is left to end by itself. Plain samples are read into memory as they come, the others' file whole.
class CueReading {
 public:
  // Opens and checks the file, then reads its samples; on the thread of its own, or on the caller's.
  void Run(const std::string& path) {
    std::unique_ptr<CueFile> file;
    try {
      file = std::make_unique<CueFile>(path);
      std::uint8_t head[kHeaderBytes];
      const std::size_t headBytes = file->ReadAt(
          0, head, static_cast<std::size_t>(std::min<std::uint64_t>(file->Size(), kHeaderBytes)));
      const WaveLayout checked = CheckWaveAt(
          [&](std::uint64_t at, std::uint8_t* out, std::size_t count) {
            if (at + count <= headBytes) {
              std::copy_n(head + at, count, out);
              return count;
            }
            return file->ReadAt(at, out, count);
          },
          file->Size(), path);
      streamed_ = checked.hasData && checked.ReadsAsItIs();
      if (streamed_)
        samples_.reset(new std::uint8_t[static_cast<std::size_t>(checked.dataBytes)]);
      else
        whole_ = file->ReadAll();
      wave_ = checked;
    } catch (...) {
      error_ = std::current_exception();
    }
    Tell([this] { checked_ = true; });
    if (!error_ && streamed_) {
      const std::uint64_t length = wave_.dataBytes;
      std::uint64_t got = 0;
      std::size_t piece = kFirstSampleBytes;
      while (got < length && !cancelled_.load(std::memory_order_relaxed)) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece, length - got));
        const std::size_t n = file->ReadAt(wave_.dataAt + got, samples_.get() + got, want);
        got += n;
        read_.store(got, std::memory_order_release);
        Tell([] {});
        if (n < want) break;  // cut short since it was opened: the sound ends there
        piece = kNextSampleBytes;
      }
    }
    ended_.store(true, std::memory_order_release);
    Tell([this] { finished_ = true; });
  }

  // Waits until the file is checked and its first samples are read, at most kMostCueOpenWait; false when
  // it has not got there by then.
  bool WaitReady() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kMostCueOpenWait, [this] { return Ready(); });
  }
  bool Ready() const {
    return checked_ && (error_ || !streamed_ || finished_ ||
                        read_.load(std::memory_order_acquire) >=
                            std::min<std::uint64_t>(wave_.dataBytes, kFirstSampleBytes));
  }
  bool Finished() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
  }
  // The reading is no longer wanted: it ends at its next piece.
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }

  // Once ready: what opening or checking the file raised, its layout, and the whole file where its samples
  // are not plain.
  void RethrowError() const {
    if (error_) std::rethrow_exception(error_);
  }
  const WaveLayout& Wave() const { return wave_; }
  bool Streamed() const { return streamed_; }
  const std::vector<std::uint8_t>& Whole() const { return whole_; }

  // For the device's thread, never waiting: the samples read so far from the data chunk's start, and
  // whether no more will come. Ended is read first, so that the count read after it is the last.
  const std::uint8_t* Samples() const { return samples_.get(); }
  std::uint64_t SamplesRead() const { return read_.load(std::memory_order_acquire); }
  bool Ended() const { return ended_.load(std::memory_order_acquire); }

 private:
  template <typename Change>
  void Tell(Change change) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      change();
    }
    changed_.notify_all();
  }

  std::mutex mutex_;  // checked_ and finished_, and what is set before checked_; never held while reading
  std::condition_variable changed_;
  bool checked_ = false;
  bool finished_ = false;
  std::exception_ptr error_;
  WaveLayout wave_;
  bool streamed_ = false;
  std::vector<std::uint8_t> whole_;
  std::unique_ptr<std::uint8_t[]> samples_;
  std::atomic<std::uint64_t> read_{0};
  std::atomic<bool> ended_{false};
  std::atomic<bool> cancelled_{false};
};

// Starts reading the cue at `path` and waits until it is ready, at most kMostCueOpenWait; null when it is
// not by then, or when the last reading of that file has not ended yet: the cue is silence. Raises what
// opening and checking the file raised. In a page, which has no threads, the file is read where it is asked.
std::shared_ptr<CueReading> ReadCueAside(const std::string& path) {
  // The readings that stalled, by file: the game's thread only.
  static std::map<std::string, std::shared_ptr<CueReading>> stalled;
  if (const auto old = stalled.find(path); old != stalled.end()) {
    if (!old->second->Finished()) return nullptr;
    stalled.erase(old);
  }
  auto reading = std::make_shared<CueReading>();
  bool aside = DeviceClosesWhenIdle();
  if (aside) {
    try {
      std::thread([reading, path] { reading->Run(path); }).detach();
    } catch (const std::system_error&) {
      aside = false;  // no thread to be had: read here, as a page does
    }
  }
  if (!aside) {
    reading->Run(path);
  } else if (!reading->WaitReady()) {
    reading->Cancel();
    stalled[path] = reading;
    return nullptr;
  }
  reading->RethrowError();
  return reading;
}

// Frames of the cue's own format converted at a time, as the mixer asks for them.
constexpr Uint32 kFramesAPiece = 4096;

// A cue converted to the device's format only as the mixer plays it, so that a long cue or one at another
// rate costs the verdict no conversion: its samples are taken as its reading brings them where they are plain
// PCM or float (silence meanwhile, never a wait), and decoded whole at the verdict by the sound system
// otherwise (compressed, bounded by kMostCueDecodedBytes). The mixer plays a silent chunk of the converted
// length on a channel whose effect puts the converted samples in its place.
class StreamedCue {
 public:
  StreamedCue() = default;
  StreamedCue(const StreamedCue&) = delete;
  StreamedCue& operator=(const StreamedCue&) = delete;
  ~StreamedCue() {
    Halt();
    if (reading_) reading_->Cancel();
    if (chunk_) Mix_FreeChunk(chunk_);
    if (stream_) SDL_FreeAudioStream(stream_);
    SDL_free(silence_);
    SDL_FreeWAV(decoded_);
  }

  // From the file's samples as its reading brings them; false (SDL's error said) when they cannot be
  // converted to the device's format.
  bool FromReading(std::shared_ptr<CueReading> reading) {
    reading_ = std::move(reading);
    const WaveLayout& wave = reading_->Wave();
    length_ = wave.dataBytes;
    fileBlock_ = wave.blockAlign;
    threeBytes_ = wave.bits == 24;
    const SDL_AudioFormat format = wave.tag == 0x0003 ? AUDIO_F32LSB
                                   : wave.bits == 8   ? AUDIO_U8
                                   : wave.bits == 16  ? AUDIO_S16LSB
                                                      : AUDIO_S32LSB;
    return Prepare(format, static_cast<int>(wave.channels), static_cast<int>(wave.rate),
                   length_ / fileBlock_);
  }
  // From samples SDL_LoadWAV_RW decoded, freed with SDL_FreeWAV with this cue.
  bool FromDecoded(const SDL_AudioSpec& from, Uint8* samples, Uint32 length) {
    decoded_ = samples;
    length_ = length;
    fileBlock_ = static_cast<Uint32>(SDL_AUDIO_BITSIZE(from.format) / 8 * from.channels);
    if (fileBlock_ == 0) return false;
    return Prepare(from.format, from.channels, from.freq, length_ / fileBlock_);
  }

  // Starts the cue on a free channel with its effect; the channel, or -1.
  int Play() {
    Halt();
    int channel = 0;
    while (channel < Mix_AllocateChannels(-1) && Mix_Playing(channel)) ++channel;
    if (channel == Mix_AllocateChannels(-1)) return -1;
    SDL_AudioStreamClear(stream_);
    put_ = 0;
    flushed_ = false;
    if (Mix_RegisterEffect(channel, Convert, nullptr, this) == 0) return -1;
    if (Mix_PlayChannel(channel, chunk_, 0) < 0) {
      Mix_UnregisterEffect(channel, Convert);
      return -1;
    }
    channel_ = channel;
    return channel;
  }

 private:
  bool Prepare(SDL_AudioFormat from, int fromChannels, int fromRate, Uint64 fromFrames) {
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0) return false;
    stream_ = SDL_NewAudioStream(from, static_cast<Uint8>(fromChannels), fromRate, format,
                                 static_cast<Uint8>(channels), rate);
    if (!stream_) return false;
    piece_ = static_cast<std::size_t>(kFramesAPiece) * fileBlock_;
    if (threeBytes_)
      wide_.resize(static_cast<std::size_t>(kFramesAPiece) * static_cast<std::size_t>(fromChannels));
    const Uint64 frameBytes =
        static_cast<Uint64>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<Uint64>(channels);
    const Uint64 frames = (fromFrames * static_cast<Uint64>(rate) + static_cast<Uint64>(fromRate) - 1) /
                          static_cast<Uint64>(fromRate);
    // Zeroed pages come from the system as they are touched: no time is spent clearing them here.
    silence_ = static_cast<Uint8*>(SDL_calloc(1, static_cast<std::size_t>(frames * frameBytes) + 1));
    if (!silence_) return false;
    chunk_ = Mix_QuickLoad_RAW(silence_, static_cast<Uint32>(frames * frameBytes));
    return chunk_ != nullptr;
  }

  // Stops the cue where it still plays, and takes its effect off the channel: freeing a chunk stops its
  // channel but leaves the effects there.
  void Halt() {
    // A device closed since has halted every channel and dropped their effects.
    if (channel_ < 0 || !AudioOutput::Get().IsOpen() || Mix_GetChunk(channel_) != chunk_) {
      channel_ = -1;
      return;
    }
    Mix_HaltChannel(channel_);
    Mix_UnregisterEffect(channel_, Convert);  // where the channel had ended by itself, it is gone already
    channel_ = -1;
  }

  enum class Piece { kPut, kNotYet, kNoMore };
  // Hands the next piece of the cue's samples to the converter: kNotYet while its reading has not brought
  // them, kNoMore when there are none left.
  Piece PutNextPiece() {
    if (put_ >= length_) return Piece::kNoMore;
    Uint64 there = length_;
    bool ended = true;
    if (!decoded_) {
      ended = reading_->Ended();
      there = std::min(length_, reading_->SamplesRead());
    }
    const Uint64 whole = (std::min<Uint64>(piece_, there - std::min(there, put_)) / fileBlock_) * fileBlock_;
    const std::size_t got = static_cast<std::size_t>(whole);
    // Where the reading ended short of the frame, the file was cut short since the verdict: the sound ends.
    if (got == 0) return ended ? Piece::kNoMore : Piece::kNotYet;
    const Uint8* samples = (decoded_ ? decoded_ : reading_->Samples()) + put_;
    put_ += got;
    if (!threeBytes_)
      return SDL_AudioStreamPut(stream_, samples, static_cast<int>(got)) == 0 ? Piece::kPut : Piece::kNoMore;
    // 24-bit samples, which the converter does not take, as the top bytes of 32-bit ones.
    const std::size_t count = got / 3;
    for (std::size_t i = 0; i < count; ++i)
      wide_[i] = static_cast<Sint32>(static_cast<Uint32>(samples[3 * i]) << 8 |
                                     static_cast<Uint32>(samples[3 * i + 1]) << 16 |
                                     static_cast<Uint32>(samples[3 * i + 2]) << 24);
    return SDL_AudioStreamPut(stream_, wide_.data(), static_cast<int>(count * 4)) == 0 ? Piece::kPut
                                                                                       : Piece::kNoMore;
  }

  // Called by the mixer on the device's thread for every buffer of the channel: the next converted samples in
  // place of the silence, converting only as many as the buffer takes.
  static void Convert(int /*channel*/, void* stream, int length, void* self) {
    auto& cue = *static_cast<StreamedCue*>(self);
    while (SDL_AudioStreamAvailable(cue.stream_) < length && !cue.flushed_) {
      const Piece piece = cue.PutNextPiece();
      if (piece == Piece::kNotYet) break;  // silence until the reading brings more
      if (piece == Piece::kNoMore) {
        SDL_AudioStreamFlush(cue.stream_);
        cue.flushed_ = true;
      }
    }
    const int got = std::max(0, SDL_AudioStreamGet(cue.stream_, stream, length));
    if (got < length)
      SDL_memset(static_cast<Uint8*>(stream) + got, 0, static_cast<std::size_t>(length - got));
  }

  std::shared_ptr<CueReading> reading_;  // the samples as they are read
  Uint8* decoded_ = nullptr;  // or decoded whole, freed with SDL_FreeWAV
  Uint64 length_ = 0;         // bytes of samples
  Uint32 fileBlock_ = 0;      // bytes of a frame as read
  bool threeBytes_ = false;   // 24-bit samples
  std::size_t piece_ = 0;  // bytes of kFramesAPiece frames
  std::vector<Sint32> wide_;
  Uint64 put_ = 0;  // bytes of samples handed to the converter
  bool flushed_ = false;
  SDL_AudioStream* stream_ = nullptr;
  Uint8* silence_ = nullptr;
  Mix_Chunk* chunk_ = nullptr;
  int channel_ = -1;  // where it was last started
};

class MixerSoundDevice final : public SoundDevice {
 public:
  ~MixerSoundDevice() override { Unload(); }

  void Load(const std::string& path) override {
    Unload();
    // Opened and checked first, so that a missing file is reported as one ("Couldn't open ...") and the sound
    // system only ever sees a checked wave; plain samples are taken only as they are read. A file that
    // stalls is silence.
    const std::shared_ptr<CueReading> reading = ReadCueAside(path);
    if (!reading) return;
    AudioOutput& output = AudioOutput::Get();
    if (reading->Streamed()) {
      if (!output.Available()) return;  // no audio device: the checks above are all there is to report
      const auto lock = output.Lock();
      if (!output.Hold()) {
        output.Release();
        return;
      }
      auto cue = std::make_unique<StreamedCue>();
      const bool ready = cue->FromReading(reading);
      Keep(path, std::move(cue), ready, output);
      return;
    }
    const std::vector<std::uint8_t>& bytes = reading->Whole();
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!memory) throw Refused(path, SDL_GetError());
    SDL_AudioSpec format;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(memory, 1, &format, &samples, &length)) throw Refused(path, SDL_GetError());
    if (!output.Available()) {
      SDL_FreeWAV(samples);  // no audio device: the file was still read, so a broken cue is reported the same
      return;
    }
    const auto lock = output.Lock();
    if (!output.Hold()) {
      SDL_FreeWAV(samples);
      output.Release();
      return;
    }
    auto cue = std::make_unique<StreamedCue>();
    const bool ready = cue->FromDecoded(format, samples, length);
    Keep(path, std::move(cue), ready, output);
  }

  bool Start() override {
    if (!cue_) return false;
    AudioOutput& output = AudioOutput::Get();
    const auto lock = output.Lock();
    channel_ = output.Hold() ? cue_->Play() : -1;
    output.Release();
    return channel_ >= 0;
  }

  void Unload() override {
    if (!cue_) return;
    AudioOutput& output = AudioOutput::Get();
    const auto lock = output.Lock();
    // While a device closes, the mixer may still use the cue: it goes with the device.
    output.FreeAfterClose(std::shared_ptr<StreamedCue>(std::move(cue_)));
    channel_ = -1;
    output.Release();
  }

 private:
  // Keeps the cue when it was prepared, else raises SDL's reason; the caller holds the output's lock.
  void Keep(const std::string& path, std::unique_ptr<StreamedCue> cue, bool ready, AudioOutput& output) {
    if (ready) {
      cue_ = std::move(cue);
      return;
    }
    const std::string why = SDL_GetError();
    cue.reset();
    output.Release();
    throw Refused(path, why);
  }

  std::unique_ptr<StreamedCue> cue_;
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

bool SoundOutputClosing() {
  AudioOutput& output = AudioOutput::Get();
  const auto lock = output.Lock();
  return output.Closing();
}
