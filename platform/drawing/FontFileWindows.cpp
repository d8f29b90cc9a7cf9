// The font on Windows, which has no fontconfig: the game's font file comes with the program, in the fonts
// folder beside it.
#include <SDL.h>

#include "platform/drawing/FontFile.h"

namespace {
constexpr const char* kBesideProgramFontFile = "fonts\\LiberationSansNarrow-Regular.ttf";
}  // namespace

FontFile FindFont(const std::string& pattern) {
  char* base = SDL_GetBasePath();
  FontFile found{std::string(base ? base : "") + kBesideProgramFontFile,
                 pattern.substr(0, pattern.find(':'))};
  SDL_free(base);
  if (SDL_RWops* file = SDL_RWFromFile(found.path.c_str(), "rb")) {
    SDL_RWclose(file);
    return found;
  }
  return {};
}
