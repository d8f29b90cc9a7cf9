// In a page the sound device stays open: it has no thread to close it from.
#include "platform/sound/DeviceClosing.h"

bool DeviceClosesWhenIdle() {
  return false;
}
