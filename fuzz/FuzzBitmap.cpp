// Fuzzes bitmap reading: any bytes either give the game's error or a picture within the drawing area that
// draws.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/base/Exceptions.h"
#include "platform/drawing/Framebuffer.h"
#include "platform/drawing/TBitmap.h"
#include "platform/drawing/TCanvas.h"
#include "platform/drawing/TextRenderer.h"

namespace {

// Feeds each input to TBitmap and aborts with a message when a rule fails, which the fuzzer
// reports as a crash. A refused input must leave the bitmap empty and carry the one expected error
// text. An accepted one must have a size in range and opaque pixels, and is then drawn at places
// in and around the picture.
[[noreturn]] void Broken(const char* rule) {
  std::fprintf(stderr, "bitmap rule broken: %s\n", rule);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static_cast<void>(TextRenderer::Shared());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TBitmap bitmap;
  try {
    bitmap.LoadFromMemory(data, size);
  } catch (const EInvalidGraphic& error) {
    if (!bitmap.Empty()) Broken("a refused bitmap keeps a picture");
    if (error.Message() != "Bitmap image is not valid") Broken("the error text");
    return 0;
  }
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  if (w < 1 || h < 1 || w > TBitmap::kMaxWidth || h > TBitmap::kMaxHeight)
    Broken("picture size out of range");
  // ANDing in every pixel leaves the top byte at FF only if all of them had it: a single
  // 0x80123456 turns the mask into 0x80000000.
  std::uint32_t opaque = 0xFF000000u;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) opaque &= bitmap.At(x, y);
  if (opaque != 0xFF000000u) Broken("a pixel that is not opaque");

  // drawn whole, and clipped at every edge, with and without its transparent colour
  static Framebuffer picture;
  TCanvas canvas(picture, TextRenderer::Shared());
  // In order: whole at the corner, half off the top left, half off the bottom right, just outside
  // at either end, and last with only its right column and top row left in the bottom left corner.
  const int places[][2] = {{0, 0},
                           {-w / 2, -h / 2},
                           {Framebuffer::kWidth - w / 2, Framebuffer::kHeight - h / 2},
                           {-w, -h},
                           {Framebuffer::kWidth, Framebuffer::kHeight},
                           {-w + 1, Framebuffer::kHeight - 1}};
  for (bool transparent : {false, true}) {
    bitmap.Transparent = transparent;
    for (const auto& place : places) canvas.Draw(place[0], place[1], &bitmap);
  }
  return 0;
}
