// Which of SDL's video drivers show nothing a person can see (platform-internal).
#pragma once

// True for SDL's invisible video drivers, "dummy" and "offscreen" (in any case); false for none (null).
bool IsHeadlessDriver(const char* driver);
