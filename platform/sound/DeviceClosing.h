// Whether the sound device closes while nothing plays (platform-internal).
#pragma once

// True on a desktop, where a device idle for a while is closed and opened again for the next cue; false in a
// page, whose device opens once and is never closed. The build picks its file: DeviceClosingDesktop.cpp or
// DeviceClosingBrowser.cpp.
bool DeviceClosesWhenIdle();
