// What the media player needs of a sound system.
#pragma once

#include <string>

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Reads the wave file and keeps it ready to play; raises EMCIDeviceError with the sound system's text.
  virtual void Load(const std::string& path) = 0;
  // Starts the loaded sound from its beginning; returns at once. False when it could not start.
  virtual bool Start() = 0;
  // Stops and forgets the loaded sound, if any.
  virtual void Unload() = 0;
};
