// The sound system of this machine (the mixer library on the audio device), for the wiring and the tests.
#pragma once

#include <memory>

#include "platform/sound/SoundDevice.h"

// The machine's sound system; silent, but still checking files, without an audio device.
std::unique_ptr<SoundDevice> MakeMixerSoundDevice();

// Starts the sound system ahead of the first cue (its driver chosen and loaded), opening no device: the first
// cue waits only for the device to open, as every cue after an idle while does.
void PrepareSoundOutput();
// How many cues are sounding now.
int PlayingSoundCues();
// Whether the audio device is open: only while a cue is loaded or sounding, so that an idle game costs
// nothing.
bool SoundOutputOpen();
// Whether a device no longer open is still closing (for as long as a sink that plays nothing holds it).
bool SoundOutputClosing();
