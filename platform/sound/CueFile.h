// A sound cue's file: read safely into memory, and checked to be a short wave before any decoder sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The guard is against hostile files (endless, sparse, huge, special), not against a sound a player drops in
// as a cue. Its limits keep what the verdict reads and decodes into memory bounded, and its time short: the
// samples are converted to the device's format only as they play, so that the largest accepted cue costs the
// verdict about a millisecond (docs/performance.md). The file: 16 MiB, a minute and a half of CD-quality
// stereo; a link to /dev/zero, a huge or a sparse file is refused unread.
inline constexpr std::size_t kMostCueBytes = std::size_t{16} << 20;
inline constexpr const char* kMostCueBytesText = "16 MiB";
// Plain PCM and float samples are read from the file as they play. A wave of another format (ADPCM, A-law,
// mu-law, 64-bit float) is decoded whole at the verdict by the sound system, which takes about 4 ms a MiB
// decoded: its samples may decode into 1 MiB (a compressed wave decodes 4 or 8 bits into 16), 24 s of 22050
// Hz mono.
inline constexpr std::uint64_t kMostCueDecodedBytes = std::uint64_t{1} << 20;
inline constexpr const char* kMostCueDecodedBytesText = "1 MiB";
// Two minutes: a wave of a few kB at 1 Hz would otherwise play for hours and keep its channel and the device.
inline constexpr double kMostCueSeconds = 120.0;
inline constexpr const char* kMostCueSecondsText = "120 seconds";
// The most channels (7.1 sound) and samples a second (studio rates) a cue's format may have.
inline constexpr std::uint32_t kMostCueChannels = 8;
inline constexpr std::uint32_t kMostCueRate = 384000;

// The cue's bytes: only a regular file (a FIFO or a device is never waited on or read), at most
// kMostCueBytes of it, at a path of any length. Raises EMCIDeviceError: "Couldn't open PATH" for what
// cannot be opened or read, "Cannot play PATH: larger than a sound cue may be (16 MiB)" for a larger file.
std::vector<std::uint8_t> ReadCue(const std::string& path);

// Where a checked wave's samples lie in its file, and their format as its header gives it.
struct WaveLayout {
  bool hasData = false;   // a data chunk, checked, was found
  std::uint16_t tag = 0;  // 1 integer PCM, 3 float, others compressed (an extensible format's own tag)
  std::uint32_t channels = 0;
  std::uint32_t rate = 0;
  std::uint32_t bits = 0;
  std::uint32_t blockAlign = 0;
  std::uint64_t dataAt = 0;
  std::uint64_t dataBytes = 0;

  // Samples that can be played as they lie in the file (integer PCM of 8 to 32 bits, 32-bit float, whole
  // frames): the others are decoded by the sound system first.
  bool ReadsAsItIs() const {
    if (blockAlign != channels * (bits / 8) || bits % 8 != 0) return false;
    return (tag == 0x0001 && bits >= 8 && bits <= 32) || (tag == 0x0003 && bits == 32);
  }
};

// Refuses what is not a wave, a wave whose data chunk claims more than the file holds, one decoded whole
// whose samples decode into more than kMostCueDecodedBytes and one that would play longer than
// kMostCueSeconds, all before the sound system decodes anything; raises EMCIDeviceError "Cannot play PATH:
// WHY". What the header leaves open (no format chunk, zero bits) the sound system refuses itself. Other
// formats the mixer knows (MIDI, trackers, Ogg...) are refused: it decodes them whole into memory, and a few
// bytes of MIDI or a looping module describe hours of sound.
WaveLayout CheckWave(std::span<const std::uint8_t> bytes, const std::string& path);
// The same for a file of `size` bytes read piece by piece: `read` puts up to `count` bytes from `at` in `out`
// and says how many.
using CueReader = std::function<std::size_t(std::uint64_t at, std::uint8_t* out, std::size_t count)>;
WaveLayout CheckWaveAt(const CueReader& read, std::uint64_t size, const std::string& path);

// A cue's file, opened as ReadCue opens it (and raising what it raises) but kept open, so that its samples
// are read as they play rather than all at the verdict. A file of the system's own that says it is empty is
// read whole at once. Neither copied nor moved.
class CueFile {
 public:
  explicit CueFile(const std::string& path);
  ~CueFile();
  CueFile(const CueFile&) = delete;
  CueFile& operator=(const CueFile&) = delete;

  std::uint64_t Size() const { return size_; }
  // Up to `count` bytes from `at`; fewer where the file ends, or was cut short after it was opened.
  std::size_t ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t count) const;
  std::vector<std::uint8_t> ReadAll() const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::vector<std::uint8_t> bytes_;  // when read whole
};
