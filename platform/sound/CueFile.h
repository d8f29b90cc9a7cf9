// A sound cue's file: read safely into memory, and checked to be a short wave before any decoder sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A cue is a short sound (the game's own are a few kB): a file larger than this is refused unread, so that
// a link to /dev/zero, a huge or a sparse file never gets into memory or holds up the landing tick. 1 MiB
// holds about 6 s of 16-bit stereo at 44.1 kHz, more than the longest cue allowed below.
inline constexpr std::size_t kMostCueBytes = std::size_t{1} << 20;
// Longer cues are refused before they are decoded: a wave of a few kB at 1 Hz would otherwise be converted
// into hundreds of MB at the device's rate, and any long cue costs the landing tick its conversion.
inline constexpr double kMostCueSeconds = 4.0;
// The most channels (7.1 sound) and samples a second (studio rates) a cue's format may have.
inline constexpr std::uint32_t kMostCueChannels = 8;
inline constexpr std::uint32_t kMostCueRate = 384000;

// The cue's bytes: only a regular file (a FIFO or a device is never waited on or read), at most
// kMostCueBytes of it, at a path of any length. Raises EMCIDeviceError: "Couldn't open PATH" for what
// cannot be opened or read, "Cannot play PATH: larger than a sound cue may be (1 MiB)" for a larger file.
std::vector<std::uint8_t> ReadCue(const std::string& path);

// Refuses what is not a wave, a wave whose data chunk claims more than the file holds, and one that would
// play longer than kMostCueSeconds, all before the sound system decodes anything; raises EMCIDeviceError
// "Cannot play PATH: WHY". What the header leaves open (no format chunk, zero bits) the sound system
// refuses itself. Other formats the mixer knows (MIDI, trackers, Ogg...) are refused: it decodes them whole
// into memory, and a few bytes of MIDI or a looping module describe hours of sound.
void CheckWave(std::span<const std::uint8_t> bytes, const std::string& path);
