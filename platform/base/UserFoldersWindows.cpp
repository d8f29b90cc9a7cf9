// The user's folders, the arguments and the parent's console from the Windows API, in UTF-8.
#include "platform/base/UserFolders.h"

// windows.h first: the shell's headers need its types
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>

// Asks Windows for the local data folder, the arguments and the parent's console, and converts
// between the system's UTF-16 and the program's UTF-8. Both conversions call the API twice, first
// for the length and then to fill a string of that length; malformed text gives an empty string,
// not replacement characters. What the system allocates is converted through Utf8Text and then
// freed here.
std::wstring WidePath(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                      n);
  return wide;
}

std::string Utf8Text(const wchar_t* wide) {
  if (!wide || !*wide) return {};
  const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
  // 0 is a failed conversion and 1 the terminating zero alone; with -1 as the length, the count
  // includes that zero, so "abc" gives 4 and is cut to 3 below.
  if (n <= 1) return {};
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, text.data(), n, nullptr, nullptr);
  text.resize(static_cast<std::size_t>(n - 1));
  return text;
}

std::string LocalAppDataFolder() {
  PWSTR path = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path) == S_OK)
    folder = Utf8Text(path);
  CoTaskMemFree(path);
  return folder;
}

std::vector<std::string> ProgramArguments() {
  int n = 0;
  std::vector<std::string> args;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return args;
  // An argument that cannot be converted stays as an empty string, so the later ones keep their
  // positions.
  for (int i = 0; i < n; ++i) args.push_back(Utf8Text(wide[i]));
  LocalFree(wide);
  return args;
}

void ShowOutputInParentConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const DWORD type = out && out != INVALID_HANDLE_VALUE ? GetFileType(out) : FILE_TYPE_UNKNOWN;
  if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) return;
  // The NUL device is a character device too, so only a console window of the program's own shows
  // that the output is visible.
  if (type == FILE_TYPE_CHAR && GetConsoleWindow()) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (std::freopen("CONOUT$", "w", stdout)) SetConsoleOutputCP(CP_UTF8);
}
