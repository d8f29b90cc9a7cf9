// The errors that the game's platform operations raise, each with the game's own message text.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  // The message the error was raised with.
  std::string Message() const { return what(); }
};

// A file that cannot be opened for reading.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& fileName) : Exception("Cannot open file " + fileName) {}
  // When the file is not to blame (no file handle left): the game's words, then why in brackets.
  EFOpenError(const std::string& fileName, const std::string& why)
      : Exception("Cannot open file " + fileName + (why.empty() ? "" : " (" + why + ")")) {}
};

// A file that opens but holds no picture the game can use.
class EInvalidGraphic : public Exception {
 public:
  EInvalidGraphic() : Exception("Bitmap image is not valid") {}
};

// A sound file that the media player cannot open; the message is the sound system's own.
class EMCIDeviceError : public Exception {
 public:
  explicit EMCIDeviceError(const std::string& message) : Exception(message) {}
};
