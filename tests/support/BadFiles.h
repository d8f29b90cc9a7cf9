// The broken files the game may find in place of a picture or a sound, and the helpers that make them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/Bytes.h"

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

struct TempFolder;
// Copies the game's files into `folder` with `file` broken by `fault`. False when the case ran again in a
// child process where permissions hold (see RanAgainWherePermissionsHold): the test then goes no further.
bool BreakInPlace(TempFolder& folder, const std::string& file, const FileFault& fault);

// Resident memory and open file handles of this process (from /proc/self; on Windows its own counts).
std::int64_t ResidentBytes();
int OpenFileHandles();
