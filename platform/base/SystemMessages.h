// Words for what the system refused, and text made safe to print on a terminal.
#pragma once

#include <string>
#include <string_view>

// Why a file that may well exist could not be opened, for the errors where the file is not to blame: the
// program's or the system's open files used up, no memory. Empty for every other error number.
std::string WhyNotOpened(int error);

// The text with every control character (below 0x20, and 0x7F) written as \xNN, so that a value from the
// environment or a file name cannot move the cursor, recolour or clear a terminal; other bytes as they are.
std::string Printable(std::string_view text);
