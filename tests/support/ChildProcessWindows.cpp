// The unreadable files of the tests on Windows, where chmod only marks a file read-only and no child process
// is needed: the file is held open by this process without sharing, as a program that locks it would, so that
// every other opening of it fails.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/ChildProcess.h"

bool RanAgainWherePermissionsHold(const std::string& path) {
  // Held until the test program ends.
  const HANDLE held = CreateFileW(std::filesystem::path(path).wstring().c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE)
    ADD_FAILURE() << path << ": could not be held open without sharing (error " << GetLastError() << ")";
  return false;
}
