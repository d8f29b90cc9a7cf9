// The error box on Windows: Windows's own message box, owned by the game's window.
#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/window/SystemErrorBox.h"

ErrorBoxResult ShowSystemErrorBox(const std::string& caption, const std::string& message) {
  ErrorBoxResult box;
  // Owned by the game's window, so that it stays in front of it until OK.
  const auto wide = [](const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
    return out;
  };
  HWND owner = nullptr;
  if (SDL_Window* focused = SDL_GetKeyboardFocus()) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(focused, &info) && info.subsystem == SDL_SYSWM_WINDOWS)
      owner = info.info.win.window;
  }
  if (MessageBoxW(owner, wide(message).c_str(), wide(caption).c_str(), MB_OK | MB_ICONERROR) == 0) {
    box.why = "MessageBoxW failed with error " + std::to_string(GetLastError());
    std::fprintf(stderr, "%s: the error box could not be shown: %s\n", caption.c_str(), box.why.c_str());
    std::fflush(stderr);
    return box;
  }
  box.shown = true;
  return box;
}
