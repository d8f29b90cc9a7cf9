// How many files the process may have open, and whether it can open any more (platform-internal).
#pragma once

#include <cstdint>
#include <optional>

// The most files this process may have open at once (ulimit -n); none where the system sets no such limit.
std::optional<std::uint64_t> OpenFilesLimit();

// True when this process may open no more files: looking for a file then fails for want of a file handle,
// not for want of the file. Tried with a few handles, as fontconfig needs some at once.
bool OutOfFileHandles();
