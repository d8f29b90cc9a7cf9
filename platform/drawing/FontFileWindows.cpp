// The font on Windows, which has no fontconfig: the game's font file comes with the program, in the fonts
// folder beside it.
#include <SDL.h>

#include "platform/drawing/FontFile.h"

namespace {
constexpr const char* kBesideProgramFontFile = "fonts\\LiberationSansNarrow-Regular.ttf";
}  // namespace

FontFile FindFont(const std::string& pattern) {
  char* base = SDL_GetBasePath();
  const std::string folder = base ? base : "";
  SDL_free(base);
  FontFile found{folder + kBesideProgramFontFile, pattern.substr(0, pattern.find(':')), {}};
  if (SDL_RWops* file = SDL_RWFromFile(found.path.c_str(), "rb")) {
    SDL_RWclose(file);
    return found;
  }
  // A player who copied only rudo.exe, or an antivirus program that took the file.
  return {{},
          {},
          std::string("The game's font is missing: the file ") + kBesideProgramFontFile +
              " is not in the game's folder " + (folder.empty() ? "(unknown)" : folder) +
              ". The texts stay blank until it is back: install Orvex again, or unpack its zip again "
              "and start rudo.exe from there."};
}
