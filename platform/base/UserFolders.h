// What Windows tells the program of its user and its start: the local application data folder, the program's
// own arguments and the console it was started from, each in UTF-8.
#pragma once

#include <string>
#include <vector>

// The user's local application data folder (%LOCALAPPDATA%, as the system names it), empty when none is
// known.
std::string LocalAppDataFolder();
// The program's arguments as the system split its command line, the program's own name first.
std::vector<std::string> ProgramArguments();
// Points stdout at the console of the program that started this one, when stdout goes nowhere (a program
// without a console of its own started from a command prompt); a stdout sent to a file or a pipe is left so.
void ShowOutputInParentConsole();
// A wide path of the system's from UTF-8, and UTF-8 from the system's wide text.
std::wstring WidePath(const std::string& utf8);
std::string Utf8Text(const wchar_t* wide);
