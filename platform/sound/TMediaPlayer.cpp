// The media player's open/close discipline over a sound device.
#include "platform/sound/TMediaPlayer.h"

#include <utility>

TMediaPlayer::TMediaPlayer(std::unique_ptr<SoundDevice> device) : device_(std::move(device)) {}

TMediaPlayer::~TMediaPlayer() {
  if (open_) device_->Unload();
}

void TMediaPlayer::Open() {
  if (open_) {
    device_->Unload();
    open_ = false;
  }
  device_->Load(FileName);
  open_ = true;
}

void TMediaPlayer::Play() {
  if (open_) static_cast<void>(device_->Start());
}
