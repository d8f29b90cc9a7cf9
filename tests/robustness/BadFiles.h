// The broken files the game may find in place of a picture or a sound, and the helpers that make them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<char>;

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
void PutLe16(Bytes& bytes, std::size_t at, std::uint16_t value);
void PutLe32(Bytes& bytes, std::size_t at, std::uint32_t value);

// A complete 24-bit bitmap of w x h pixels, bottom row first, every pixel the same grey.
Bytes MakeBitmap(int w, int h);

// What the game must say about a broken file: that it cannot open it, or that it holds nothing usable.
enum class Verdict { kCannotOpen, kNotValid };

// One way a file can be broken: made from the good file's bytes at the path where the game will look.
struct FileFault {
  const char* name;
  Verdict verdict;
  std::function<void(const std::string& path, const Bytes& good)> make;
};

// The faults of a picture file and of a wave file; each list ends with the unreadable file.
const std::vector<FileFault>& PictureFaults();
const std::vector<FileFault>& WaveFaults();
bool IsUnreadableFault(const FileFault& fault);

// Resident memory and open file handles of this process, from /proc/self.
std::int64_t ResidentBytes();
int OpenFileHandles();
