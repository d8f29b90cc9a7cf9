// The font on Unix: fontconfig finds the file that best answers the pattern.
#include <fontconfig/fontconfig.h>

#include "platform/drawing/FontFile.h"

// Turns the pattern into a fontconfig query and copies the best match's path and family; a failed
// step leaves the fields empty. The two substitutions must come before FcFontMatch, which expects
// a completed pattern.
FontFile FindFont(const std::string& pattern) {
  FontFile found;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (!pat) return found;
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return found;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    found.path = reinterpret_cast<char*>(file);
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
    found.family = reinterpret_cast<char*>(family);
  // The strings read above belong to the match, so it is destroyed only after they are copied.
  FcPatternDestroy(match);
  return found;
}
