// Where the game's font file is on this system (platform-internal).
#pragma once

#include <string>

struct FontFile {
  std::string path;    // empty when no file was found
  std::string family;  // the family the file holds, as the system names it
  // Where the font comes with the program and no file was found: which file is missing, from which folder,
  // and how to get it back, in the system's words, for the system's box; empty elsewhere.
  std::string missing;
};

// The font file that best answers a fontconfig pattern ("Family:style=..."). The build picks its file:
// FontFileFontconfig.cpp (Unix), FontFileWindows.cpp or FontFileBrowser.cpp.
FontFile FindFont(const std::string& pattern);
