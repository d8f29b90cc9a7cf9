// setenv and unsetenv over the C runtime's _putenv_s, whose environment getenv reads.
#include "support/EnvironmentWindows.h"

#include <cstdlib>

extern "C" int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name)) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

// An empty value removes the variable.
extern "C" int unsetenv(const char* name) {
  return _putenv_s(name, "") == 0 ? 0 : -1;
}
