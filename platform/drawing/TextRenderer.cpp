// Text cells from the game's TrueType font: FindFont finds the file, SDL_ttf draws the glyphs unsmoothed.
#include "platform/drawing/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "platform/base/FileHandles.h"
#include "platform/base/SystemMessages.h"
#include "platform/drawing/FontFile.h"

namespace {

// Rendered texts kept for reuse; the game draws a few dozen distinct ones.
constexpr std::size_t kMaxCachedCells = 512;

// What to say when files cannot be opened: the limit of open files, as every message of the game says it.
std::string NoMoreFiles() {
  return WhyNotOpened(EMFILE);
}

std::string FamilyOf(const std::string& pattern) {
  return pattern.substr(0, pattern.find(':'));
}

// A rendered text: which pixels of its cell are ink, and the cell in the colours it was last asked for.
struct Glyphs {
  std::vector<std::uint8_t> ink;  // width * height entries, 1 where the glyphs paint
  TextCell painted;
  std::uint32_t paintedInk = 0;
  std::uint32_t paintedPaper = 0;

  const TextCell& In(std::uint32_t inkColour, std::uint32_t paper) {
    if (painted.pixels.size() != ink.size() || paintedInk != inkColour || paintedPaper != paper) {
      painted.pixels.resize(ink.size());
      for (std::size_t i = 0; i < ink.size(); ++i) painted.pixels[i] = ink[i] ? inkColour : paper;
      paintedInk = inkColour;
      paintedPaper = paper;
    }
    return painted;
  }
};

// The row of the baseline in the surface SDL_ttf draws the text on. The surface puts it at the font's ascent,
// moved down by as many rows as a glyph reaches above that, so it is found from a probe instead: the text
// drawn after an "H", whose stem stands on the baseline and reaches no higher than the text's tallest glyph.
int BaselineOf(TTF_Font* font, const std::string& text) {
  const int fallback = TTF_FontAscent(font);
  SDL_Surface* probe = TTF_RenderUTF8_Solid(font, ("H" + text).c_str(), SDL_Color{255, 255, 255, 255});
  if (!probe) return fallback;
  int baseline = fallback;
  if (SDL_LockSurface(probe) == 0) {
    const auto ink = [probe](int x, int y) {
      return static_cast<const std::uint8_t*>(
                 probe->pixels)[static_cast<std::ptrdiff_t>(y) * probe->pitch + x] != 0;
    };
    // the H's left stem: the first column with ink; the baseline is the row below its lowest ink
    int stem = -1;
    for (int x = 0; x < probe->w && stem < 0; ++x)
      for (int y = 0; y < probe->h; ++y)
        if (ink(x, y)) {
          stem = x;
          break;
        }
    if (stem >= 0)
      for (int y = probe->h - 1; y >= 0; --y)
        if (ink(stem, y)) {
          baseline = y + 1;
          break;
        }
    SDL_UnlockSurface(probe);
  }
  SDL_FreeSurface(probe);
  return baseline;
}

}  // namespace

struct TextRenderer::Impl {
  std::string path;
  std::string family;
  bool requestedFound = false;
  std::string missing;  // MissingFont()
  bool ttfReady = false;
  std::map<int, TTF_Font*> fonts;
  std::unordered_map<std::string, Glyphs> cells;

  TTF_Font* FontAt(int pixelHeight) {
    auto it = fonts.find(pixelHeight);
    if (it != fonts.end()) return it->second;
    errno = 0;
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelHeight);
    const int error = errno;
    if (!font && !path.empty()) {
      const std::string why = error == EMFILE || error == ENFILE ? " (" + WhyNotOpened(error) + ")" : "";
      std::fprintf(stderr, "Orvex: cannot open the font %s: %s%s\n", path.c_str(), TTF_GetError(),
                   why.c_str());
    }
    fonts.emplace(pixelHeight, font);
    return font;
  }

  Glyphs Make(int pixelHeight, const std::string& text) {
    Glyphs made;
    TextCell& cell = made.painted;
    TTF_Font* font = ttfReady ? FontAt(pixelHeight) : nullptr;
    if (!font || text.empty()) return made;
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0 || w <= 0) return made;
    const TextRows rows = TextRowsAt(pixelHeight);
    cell.width = w;
    cell.height = rows.height;
    made.ink.assign(static_cast<std::size_t>(cell.width) * static_cast<std::size_t>(cell.height), 0);
    SDL_Surface* glyphs = TTF_RenderUTF8_Solid(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return made;
    // The glyphs' baseline lands on the cell's baseline row; what falls outside the cell is cut off.
    const int shift = rows.baseline - BaselineOf(font, text);
    if (SDL_LockSurface(glyphs) == 0) {
      const int cols = std::min(glyphs->w, cell.width);
      for (int y = std::max(0, shift); y < std::min(cell.height, glyphs->h + shift); ++y) {
        const auto* src = static_cast<const std::uint8_t*>(glyphs->pixels) +
                          static_cast<std::ptrdiff_t>(y - shift) * glyphs->pitch;
        for (int x = 0; x < cols; ++x)
          made.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(cell.width) +
                   static_cast<std::size_t>(x)] = src[x] != 0 ? 1 : 0;
      }
      SDL_UnlockSurface(glyphs);
    }
    SDL_FreeSurface(glyphs);
    return made;
  }

  Glyphs& Find(int pixelHeight, std::string_view text) {
    std::string key = std::to_string(pixelHeight);
    key += '\x1f';
    key += text;
    auto it = cells.find(key);
    if (it != cells.end()) return it->second;
    if (cells.size() >= kMaxCachedCells) cells.clear();
    return cells.emplace(std::move(key), Make(pixelHeight, std::string(text))).first->second;
  }
};

TextRenderer::TextRenderer(const std::string& pattern) : impl_(std::make_unique<Impl>()) {
  impl_->ttfReady = TTF_Init() == 0;
  if (!impl_->ttfReady) std::fprintf(stderr, "Orvex: cannot start the font renderer: %s\n", TTF_GetError());
  const FontFile font = FindFont(pattern);
  impl_->path = font.path;
  impl_->family = font.family;
  const std::string wanted = FamilyOf(pattern);
  impl_->requestedFound = strcasecmp(font.family.c_str(), wanted.c_str()) == 0;
  if (!impl_->requestedFound && OutOfFileHandles()) {
    std::fprintf(
        stderr, "Orvex: cannot look for the font \"%s\": %s. %s\n", wanted.c_str(), NoMoreFiles().c_str(),
        font.path.empty() ? "Texts stay blank." : ("Using \"" + font.family + "\" instead.").c_str());
  } else if (font.path.empty() && !font.missing.empty()) {
    impl_->missing = font.missing;  // for the system's box, which says it on stderr too
  } else if (font.path.empty()) {
    std::fprintf(stderr,
                 "Orvex: no font found for \"%s\"; install the Debian package %s. Texts stay blank.\n",
                 wanted.c_str(), kPackage);
  } else if (!impl_->requestedFound) {
    std::fprintf(
        stderr,
        "Orvex: the font \"%s\" is not installed; install the Debian package %s. Using \"%s\" instead.\n",
        wanted.c_str(), kPackage, font.family.c_str());
  }
}

TextRenderer::~TextRenderer() {
  for (auto& [size, font] : impl_->fonts)
    if (font) TTF_CloseFont(font);
  if (impl_->ttfReady) TTF_Quit();
}

TextRenderer& TextRenderer::Shared() {
  static TextRenderer renderer;
  return renderer;
}

const TextCell& TextRenderer::Render(int pixelHeight, std::string_view text, std::uint32_t ink,
                                     std::uint32_t paper) {
  return impl_->Find(pixelHeight, text).In(ink, paper);
}

TextSize TextRenderer::Measure(int pixelHeight, std::string_view text) {
  const TextCell& cell = impl_->Find(pixelHeight, text).painted;
  return {cell.width, cell.height};
}

const std::string& TextRenderer::Family() const {
  return impl_->family;
}

const std::string& TextRenderer::MissingFont() const {
  return impl_->missing;
}

bool TextRenderer::FoundRequestedFamily() const {
  return impl_->requestedFound;
}
