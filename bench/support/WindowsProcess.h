// The loop benchmark's process services on Windows (bench/support/WindowsProcess.cpp, built only for Windows),
// away from windows.h, whose key names clash with the game's.
#pragma once

#include <string>
#include <vector>

// CPU time of this process, user and kernel, in seconds.
double WindowsProcessCpuSeconds();
// The path of this program.
std::string WindowsThisProgram();
// A new empty file in the temporary folder, its path; empty when none could be made.
std::string WindowsTemporaryFile();
bool WindowsSetWorkingFolder(const char* folder);
// Starts this program again with the arguments and waits for it: its exit code, or -1.
int WindowsRunThisProgram(const std::vector<std::string>& arguments);
void WindowsRemoveFile(const std::string& path);
