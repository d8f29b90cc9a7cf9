// Reading Windows bitmap files into pictures, with the errors the game reports for bad files.
#include "platform/drawing/TBitmap.h"

#include <SDL.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>

#include "platform/base/Exceptions.h"
#include "platform/base/LittleEndian.h"
#include "platform/base/SystemMessages.h"
#include "platform/drawing/DecodedPictures.h"

namespace {

// The largest picture accepted at 32 bits a pixel, with room for the largest header and palette; a larger
// file is refused before it is read.
constexpr std::uintmax_t kMaxFileBytes = (TBitmap::kMaxPixels * 4) + (64u << 10);

// Checks the header's claimed size before SDL allocates anything for it.
void CheckHeader(const std::uint8_t* data, std::size_t size) {
  // 26 bytes reach just past the last field read here, the 4-byte height at offset 22.
  if (size < 26 || data[0] != 'B' || data[1] != 'M') throw EInvalidGraphic();
  const auto infoSize = static_cast<std::int32_t>(ReadLe32(data + 14));
  std::int64_t width = 0;
  std::int64_t height = 0;
  if (infoSize == 12) {
    // The 12-byte header stores its sizes as unsigned 16-bit numbers, so they are read without a
    // sign.
    width = ReadLe16(data + 18);
    height = ReadLe16(data + 20);
  } else if (infoSize >= 40 && size >= 26) {
    // the newer headers' sizes are signed: a negative height stands for rows stored from the top
    width = static_cast<std::int32_t>(ReadLe32(data + 18));
    height = static_cast<std::int32_t>(ReadLe32(data + 22));
  } else {
    throw EInvalidGraphic();
  }
  // In 64 bits even the lowest 32-bit height, -2147483648, can be negated; it then fails the limit
  // below.
  if (height < 0) height = -height;
  // The sides and the area are limited separately: 8192 x 512 is exactly 4194304 pixels and
  // passes, 8192 x 513 does not, though both its sides are allowed.
  if (width <= 0 || height <= 0 || width > TBitmap::kMaxWidth || height > TBitmap::kMaxHeight ||
      width * height > TBitmap::kMaxPixels)
    throw EInvalidGraphic();
}

// The decoded pictures kept by their bytes (DecodedPictures.h), oldest first.
struct KeptPicture {
  std::vector<std::uint8_t> bytes;
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;
  // The cost counted against the limit: a 100 x 100 picture from a 30054-byte file counts 30054 +
  // 40000 = 70054 bytes.
  std::size_t Size() const { return bytes.size() + pixels.size() * sizeof(Pixel); }
};

// The lock guards the other three fields. bytes must equal the sum of Size() over pictures, so
// whoever adds or drops a picture changes both under one hold of the lock.
struct KeptPictures {
  std::mutex lock;
  bool keep = false;
  std::deque<KeptPicture> pictures;
  std::size_t bytes = 0;
};

KeptPictures& Kept() {
  static KeptPictures kept;
  return kept;
}

}  // namespace

void KeepDecodedPictures(bool keep) {
  KeptPictures& kept = Kept();
  const std::lock_guard<std::mutex> hold(kept.lock);
  kept.keep = keep;
  if (!keep) {
    kept.pictures.clear();
    kept.bytes = 0;
  }
}

std::size_t KeptPictureCount() {
  KeptPictures& kept = Kept();
  const std::lock_guard<std::mutex> hold(kept.lock);
  return kept.pictures.size();
}

std::size_t KeptPictureBytes() {
  KeptPictures& kept = Kept();
  const std::lock_guard<std::mutex> hold(kept.lock);
  return kept.bytes;
}

void TBitmap::Clear() {
  width_ = 0;
  height_ = 0;
  pixels_.clear();
}

void TBitmap::LoadFromFile(const std::string& FileName) {
  Clear();
  std::error_code ec;
  const auto status = std::filesystem::status(FileName, ec);
  // Opening a directory can succeed on some systems, so the file's kind is checked before fopen.
  if (ec || !std::filesystem::is_regular_file(status)) throw EFOpenError(FileName);
  errno = 0;
  // A C file, not a stream: the streams would bring the whole of the C++ library's locales into the page.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(FileName.c_str(), "rb"), &std::fclose);
  if (!in) throw EFOpenError(FileName, WhyNotOpened(errno));
  const std::uintmax_t size = std::filesystem::file_size(FileName, ec);
  if (ec) throw EFOpenError(FileName);
  if (size > kMaxFileBytes) throw EInvalidGraphic();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // A file that shrank after its size was taken gives a short read and is refused. An empty file
  // skips the read and fails in CheckHeader, whose size test comes before any access to the data.
  if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size())
    throw EFOpenError(FileName);
  LoadFromMemory(bytes.data(), bytes.size());
}

void TBitmap::LoadFromMemory(const void* data, std::size_t size) {
  // Cleared before anything can throw, so a failed load leaves the bitmap empty and not with its
  // former picture.
  Clear();
  const auto* const bytes = static_cast<const std::uint8_t*>(data);
  CheckHeader(bytes, size);
  KeptPictures& kept = Kept();
  bool keep = false;
  {
    // The lock is held for the search and the copy only; decoding happens after its release, so
    // other threads need not wait for it.
    const std::lock_guard<std::mutex> hold(kept.lock);
    keep = kept.keep;
    if (keep)
      for (const KeptPicture& picture : kept.pictures)
        if (picture.bytes.size() == size && std::memcmp(picture.bytes.data(), bytes, size) == 0) {
          // The pixels are copied before the sizes are set: if that copy runs out of memory, the
          // bitmap still counts as empty.
          pixels_ = picture.pixels;
          width_ = picture.width;
          height_ = picture.height;
          return;
        }
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) throw EInvalidGraphic();
  // The 1 hands rw over to SDL, which closes it on failure as well, so it is not closed here.
  SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
  if (!loaded) throw EInvalidGraphic();
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  // The conversion made a surface of its own, so the loaded one is freed before the result is
  // checked, on either outcome.
  SDL_FreeSurface(loaded);
  if (!argb) throw EInvalidGraphic();
  const int w = argb->w;
  const int h = argb->h;
  std::vector<Pixel> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  if (SDL_LockSurface(argb) == 0) {
    for (int y = 0; y < h; ++y) {
      // pitch is a row's length in bytes and may include padding, so rows are found by byte offset
      // and packed without gaps into pixels.
      const auto* src = reinterpret_cast<const Pixel*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                       static_cast<std::ptrdiff_t>(y) * argb->pitch);
      // Alpha is forced to 0xFF, as Pixel requires, whatever the file held: 0x00123456 becomes
      // 0xFF123456.
      for (int x = 0; x < w; ++x)
        pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
            src[x] | 0xFF000000u;
    }
    SDL_UnlockSurface(argb);
  } else {
    SDL_FreeSurface(argb);
    throw EInvalidGraphic();
  }
  SDL_FreeSurface(argb);
  if (keep) {
    KeptPicture picture{std::vector<std::uint8_t>(bytes, bytes + size), w, h, pixels};
    const std::lock_guard<std::mutex> hold(kept.lock);
    // keep is looked at again because KeepDecodedPictures(false) may have run during the decoding;
    // a picture added then would outlast the clearing.
    if (kept.keep && picture.Size() <= kMaxKeptPictureBytes) {
      // With 60 MiB kept and a new picture of 10 MiB, the oldest go until at most 54 MiB remain.
      // The loop cannot reach an empty queue's front: bytes is then 0, and the new picture alone
      // fits.
      while (kept.bytes + picture.Size() > kMaxKeptPictureBytes) {
        kept.bytes -= kept.pictures.front().Size();
        kept.pictures.pop_front();
      }
      kept.bytes += picture.Size();
      kept.pictures.push_back(std::move(picture));
    }
  }
  // The bitmap takes its size and pixels only here, after every step that can fail.
  width_ = w;
  height_ = h;
  pixels_ = std::move(pixels);
}
