// What the cue file's tests ask of its reader and checker: the bytes as the reader gives them, and what it
// said.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "support/Bytes.h"

inline std::vector<std::uint8_t> Unsigned(const Bytes& b) {
  return {b.begin(), b.end()};
}

// What the reader or the checker said: "" when it took the file, the error's message when it refused it.
template <class Call>
std::string Refusal(Call&& call) {
  try {
    call();
    return "";
  } catch (const EMCIDeviceError& error) {
    return error.Message();
  }
}
