// Windows has no small limit of open files to run into.
#include "platform/base/FileHandles.h"

std::optional<std::uint64_t> OpenFilesLimit() {
  return std::nullopt;
}

bool OutOfFileHandles() {
  return false;
}
