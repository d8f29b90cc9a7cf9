// The loop benchmark's process services on Windows: CPU time, its own path, temporary files, a child process.
#include "bench/support/WindowsProcess.h"

#include <windows.h>

#include <cstdint>

double WindowsProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  auto seconds = [](const FILETIME& t) {
    // A FILETIME counts steps of 100 ns in two 32-bit halves; the high half is widened before the
    // shift, which would otherwise lose it. 10,000,000 steps give 1.0 second.
    return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
}

std::string WindowsThisProgram() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A path too long for the buffer is cut and n comes back as MAX_PATH, so that case gives an
  // empty string, not a wrong path.
  return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

std::string WindowsTemporaryFile() {
  char folder[MAX_PATH];
  char file[MAX_PATH];
  // The 0 makes Windows pick an unused name and create the file, so it stays on disk until
  // WindowsRemoveFile deletes it.
  if (!GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "olb", 0, file)) return {};
  return file;
}

bool WindowsSetWorkingFolder(const char* folder) {
  return SetCurrentDirectoryA(folder) != 0;
}

int WindowsRunThisProgram(const std::vector<std::string>& arguments) {
  const std::string self = WindowsThisProgram();
  // One command line; every argument quoted (none of them holds a quote).
  std::string line = "\"" + self + "\"";
  for (const std::string& a : arguments) line += " \"" + a + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessA may write to the command line, hence the modifiable line.data(). TRUE lets the
  // child inherit this process's inheritable handles.
  if (!CreateProcessA(self.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  const bool got = GetExitCodeProcess(process.hProcess, &code) != 0;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return got ? static_cast<int>(code) : -1;
}

void WindowsRemoveFile(const std::string& path) {
  DeleteFileA(path.c_str());
}
