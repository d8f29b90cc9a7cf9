// The window's icon on Windows: the exe's own icon resource (1, windows/resources/rudo.rc.in), loaded at the
// sizes the system asks for from the pictures made for each size, rather than one picture handed over at run
// time and scaled by the system.
#include "platform/window/ProgramIcon.h"

#include <SDL.h>
#include <SDL_syswm.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

HICON ProgramIconOfSize(int size) {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

bool GiveProgramFileIcon(void* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) || info.subsystem != SDL_SYSWM_WINDOWS)
    return false;
  // Kept for the window's life, which is the program's.
  const HICON large = ProgramIconOfSize(GetSystemMetrics(SM_CXICON));
  const HICON small = ProgramIconOfSize(GetSystemMetrics(SM_CXSMICON));
  if (!large || !small) {
    if (large) DestroyIcon(large);
    if (small) DestroyIcon(small);
    return false;
  }
  SendMessageW(info.info.win.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
  SendMessageW(info.info.win.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  return true;
}
