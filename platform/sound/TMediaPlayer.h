// Plays the game's sound cues: one wave file open at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/base/TObject.h"
#include "platform/sound/SoundDevice.h"

class TMediaPlayer : public TObject {
 public:
  // A player on `device`, which the wiring chooses (the machine's sound system for the game).
  explicit TMediaPlayer(std::unique_ptr<SoundDevice> device);
  ~TMediaPlayer() override;

  std::string FileName;
  bool Visible = false;

  // Closes the file still open from the last cue (a sound still playing stops), then opens FileName.
  // Raises EMCIDeviceError when it cannot be opened; nothing is open then.
  void Open();
  // Starts the open file from its beginning and returns at once; a failure to start is ignored.
  void Play();

  // Whether the last Open succeeded.
  bool IsOpen() const { return open_; }

 private:
  std::unique_ptr<SoundDevice> device_;
  bool open_ = false;
};
