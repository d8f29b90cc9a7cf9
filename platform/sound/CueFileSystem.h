// The part of reading a cue's file that differs by system, and the errors it shares (platform-internal). The
// build picks its file: CueFilePosix.cpp (Unix, the browser) or CueFileWindows.cpp; both also hold ReadCue
// and CueFile's opening and closing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/Exceptions.h"

// The error text for a cue that cannot be opened, as the sound system words it; where the file is not to
// blame (no file handle left, errno `error`), also why.
EMCIDeviceError CannotOpen(const std::string& path, int error = 0);
// The error text for a cue the sound system is not to play, and why.
EMCIDeviceError CannotPlay(const std::string& path, const std::string& why);
// Why a file is too large for a cue.
std::string TooLarge();

// Up to count bytes at `at` of a cue CueFile keeps open (fd); fewer where the file has been cut short since.
std::size_t ReadOpenCueAt(int fd, std::uint64_t at, std::uint8_t* out, std::size_t count);
