// Words for what the system refused, and text made safe to print on a terminal.
#include "platform/base/SystemMessages.h"

#include <cerrno>
#include <cstdio>

#include "platform/base/FileHandles.h"

// Turns an errno value into a reason, empty when the error is not one of resources, and escapes
// control bytes in text.
std::string WhyNotOpened(int error) {
  if (error == EMFILE) {
    if (const auto limit = OpenFilesLimit())
      return "the program may open no more files (its limit is " + std::to_string(*limit) +
             " open files; see ulimit -n)";
    return "the program may open no more files";
  }
  if (error == ENFILE) return "the system may open no more files";
  if (error == ENOMEM) return "out of memory";
  return "";
}

std::string Printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative; they pass unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // Four characters and the closing zero: a newline becomes \x0a.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}
