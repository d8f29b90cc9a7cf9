// Plays the game's sound cues: one wave file open at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/app/TObject.h"

// What the media player needs of a sound system.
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

// The sound system of this machine (the mixer library); silent, but still checking files, without an audio
// device.
std::unique_ptr<SoundDevice> MakeMixerSoundDevice();

class TMediaPlayer : public TObject {
 public:
  explicit TMediaPlayer(std::unique_ptr<SoundDevice> device = MakeMixerSoundDevice());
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

// Finds the audio device ahead of the first cue, so that the first sound does not wait for it.
void PrepareSoundOutput();
// How many cues are sounding now.
int PlayingSoundCues();
// Whether the audio device is open: only while a cue is loaded or sounding, so that an idle game costs
// nothing.
bool SoundOutputOpen();
