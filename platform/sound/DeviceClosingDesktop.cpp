// On a desktop the sound device closes while nothing plays.
#include "platform/sound/DeviceClosing.h"

bool DeviceClosesWhenIdle() {
  return true;
}
