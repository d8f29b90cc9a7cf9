// Where the game's font file is on this system (platform-internal).
#pragma once

#include <string>

struct FontFile {
  std::string path;    // empty when no file was found
  std::string family;  // the family the file holds, as the system names it
};

// The font file that best answers a fontconfig pattern ("Family:style=..."). The build picks its file:
// FontFileFontconfig.cpp (Unix), FontFileWindows.cpp or FontFileBrowser.cpp.
FontFile FindFont(const std::string& pattern);
