// The bytes of test files: reading and writing them whole, little-endian fields, and bitmap and wave files
// made in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing/Color.h"

using Bytes = std::vector<char>;

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
// Writes a little-endian field at byte `at`; throws std::out_of_range past the end.
void PutLe16(Bytes& bytes, std::size_t at, std::uint16_t value);
void PutLe32(Bytes& bytes, std::size_t at, std::uint32_t value);

// A complete 24-bit bitmap file of w x h pixels (bottom row stored first, as the format has it), every pixel
// the same grey.
Bytes MakeBitmap(int w, int h);
// The same with the given pixels, listed row by row from the top, stored in 24 or 32 bits a pixel (the
// fourth byte opaque).
Bytes MakeBitmap(int w, int h, const std::vector<Pixel>& topDown, int bitsPerPixel = 24);

// A PCM wave file: the 44-byte header of `channels` x `bits` at `rate` samples a second, then `frames` frames
// of silence; with `headerOnly`, the header alone, still claiming them.
Bytes MakeWave(int channels, std::uint32_t rate, int bits, std::uint64_t frames, bool headerOnly = false);
