// Which of SDL's video drivers show nothing a person can see.
#include "platform/window/VideoDriver.h"

#include <strings.h>

bool IsHeadlessDriver(const char* driver) {
  return driver && (strcasecmp(driver, "dummy") == 0 || strcasecmp(driver, "offscreen") == 0);
}
