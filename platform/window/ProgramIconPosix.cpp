// The window's icon on Unix and in the browser: a program file there holds none, so the setup's pixels are
// it.
#include "platform/window/ProgramIcon.h"

bool GiveProgramFileIcon(void*) {
  return false;
}
