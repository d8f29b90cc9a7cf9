// Makes the broken pictures and sounds the loader and start-up tests put in place of the game's own files.
#include "support/BadFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/drawing/TBitmap.h"
#include "support/ChildProcess.h"
#include "support/GameFixture.h"

namespace fs = std::filesystem;

namespace {

// The good file with some bytes rewritten.
std::function<void(const std::string&, const Bytes&)> Patched(std::function<void(Bytes&)> patch) {
  // Each call patches its own copy of the good bytes, so `good` stays as it was and one fault can
  // break many files. An offset past the end makes PutLe16 or PutLe32 throw before anything is
  // written.
  return [patch](const std::string& path, const Bytes& good) {
    Bytes bytes = good;
    patch(bytes);
    WriteBytes(path, bytes);
  };
}

// Ignores the good file. The bytes are captured by copy, so a temporary such as MakeBitmap's
// result may be passed in; an empty list leaves a file of no length.
std::function<void(const std::string&, const Bytes&)> Written(Bytes bytes) {
  return [bytes](const std::string& path, const Bytes&) { WriteBytes(path, bytes); };
}

// Leaves `path` as it is, so the fault holds only when nothing is there beforehand.
void Missing(const std::string&, const Bytes&) {}

// A folder can be found by name but not read as a file. The path must be free: create_directory
// throws when a plain file already has that name.
void Directory(const std::string& path, const Bytes&) {
  fs::create_directory(path);
}

void Unreadable(const std::string& path, const Bytes& good) {
  WriteBytes(path, good);
  // The permissions go after the write, since a file of mode 0 could not be opened for writing by
  // an ordinary user. Root still reads such a file, which is why BreakInPlace treats this fault
  // apart.
  chmod(path.c_str(), 0);
}

void CutInHalf(const std::string& path, const Bytes& good) {
  // An odd size rounds down: of 101 bytes the first 50 are kept. The start of the header is
  // intact, so what it claims no longer matches what the file holds.
  WriteBytes(path, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)));
}

void CutInHeader(const std::string& path, const Bytes& good) {
  // 30 bytes end inside both the 54-byte bitmap header and the 44-byte wave header. The good file
  // must hold at least that many, or the range would run past its end.
  WriteBytes(path, Bytes(good.begin(), good.begin() + 30));
}

// 27 bytes, shorter than either header and starting with neither "BM" nor "RIFF".
const Bytes kText = {'N', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', ' ',
                     'n', 'o', 'r', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd', '.', '\n'};

// The faults of any file the game reads, around those of its own kind: gone, empty, cut short, text, a file
// of the other kind (`other`, one of the game's own), and last a folder and an unreadable file.
std::vector<FileFault> AroundFaultsOfAnyFile(const char* otherName, const char* other,
                                             const std::vector<FileFault>& own) {
  // The verdict follows from where reading fails: a file that cannot be opened gives kCannotOpen,
  // one that opens but holds nothing usable gives kNotValid.
  std::vector<FileFault> faults = {
      {"Missing", Verdict::kCannotOpen, Missing},
      {"Empty", Verdict::kNotValid, Written({})},
      {"CutInHalf", Verdict::kNotValid, CutInHalf},
      {"CutInHeader", Verdict::kNotValid, CutInHeader},
      {"Text", Verdict::kNotValid, Written(kText)},
      {otherName, Verdict::kNotValid,
       [other](const std::string& path, const Bytes&) {
         // The other file is read when the fault is made, not when the list is built. The lambda
         // keeps only the pointer `other`, so it must outlive the list; the string literals passed
         // in do.
         WriteBytes(path, ReadBytes(std::string(ORVEX_ASSETS_DIR) + "/" + other));
       }},
  };
  // The kind's own faults go before the last two, because the header promises lists that end with
  // the unreadable file.
  faults.insert(faults.end(), own.begin(), own.end());
  faults.push_back({"Directory", Verdict::kCannotOpen, Directory});
  faults.push_back({"Unreadable", Verdict::kCannotOpen, Unreadable});
  return faults;
}

}  // namespace

// Bitmap header: width at 18, height at 22 (signed), planes at 26, bits per pixel at 28, compression at 30.
const std::vector<FileFault>& PictureFaults() {
  // Built on the first call and kept until the program ends, so the returned reference stays good.
  // `own` must be defined before `faults`, which copies it.
  static const std::vector<FileFault> own = {
      {"HugeWidth", Verdict::kNotValid, Patched([](Bytes& b) { PutLe32(b, 18, 0x7FFFFFFF); })},
      {"HugeHeight", Verdict::kNotValid, Patched([](Bytes& b) { PutLe32(b, 22, 0x7FFFFFFF); })},
      {"HugeWidthAndHeight", Verdict::kNotValid, Patched([](Bytes& b) {
         // 65536 x 65536 is 2^32, which becomes 0 in 32-bit arithmetic: a size check on a product
         // that wrapped would see an empty picture.
         PutLe32(b, 18, 65536);
         PutLe32(b, 22, 65536);
       })},
      {"HundredThousandSquare", Verdict::kNotValid, Patched([](Bytes& b) {
         // 100000 x 100000 is 10,000,000,000, which wraps to 1,410,065,408 in 32 bits: still
         // positive, so a test for a negative product would not notice it.
         PutLe32(b, 18, 100000);
         PutLe32(b, 22, 100000);
       })},
      {"WidthPastThePixelsHeld", Verdict::kNotValid, Patched([](Bytes& b) { PutLe32(b, 18, 501); })},
      {"ZeroWidth", Verdict::kNotValid, Patched([](Bytes& b) { PutLe32(b, 18, 0); })},
      {"ZeroHeight", Verdict::kNotValid, Patched([](Bytes& b) { PutLe32(b, 22, 0); })},
      {"NegativeWidth", Verdict::kNotValid,
       Patched([](Bytes& b) { PutLe32(b, 18, static_cast<std::uint32_t>(-50)); })},
      {"MostNegativeHeight", Verdict::kNotValid, Patched([](Bytes& b) { PutLe32(b, 22, 0x80000000u); })},
      {"HugeNegativeHeight", Verdict::kNotValid,
       Patched([](Bytes& b) { PutLe32(b, 22, static_cast<std::uint32_t>(-100000)); })},
      {"CompleteButWiderThanTheLimit", Verdict::kNotValid, Written(MakeBitmap(TBitmap::kMaxWidth + 1, 1))},
      {"CompleteButTallerThanTheLimit", Verdict::kNotValid, Written(MakeBitmap(1, TBitmap::kMaxHeight + 1))},
      {"MorePixelsThanTheLimitClaimed", Verdict::kNotValid, Patched([](Bytes& b) {
         // Each side is exactly at its own limit, unlike the two cases above that go one past it,
         // so it is the two together that ask for too much.
         PutLe32(b, 18, static_cast<std::uint32_t>(TBitmap::kMaxWidth));
         PutLe32(b, 22, static_cast<std::uint32_t>(TBitmap::kMaxHeight));
       })},
      {"ZeroBitsPerPixel", Verdict::kNotValid, Patched([](Bytes& b) { PutLe16(b, 28, 0); })},
      {"SevenBitsPerPixel", Verdict::kNotValid, Patched([](Bytes& b) { PutLe16(b, 28, 7); })},
      {"FortyEightBitsPerPixel", Verdict::kNotValid, Patched([](Bytes& b) { PutLe16(b, 28, 48); })},
      {"PixelsOffsetPastTheEnd", Verdict::kNotValid, Patched([](Bytes& b) { PutLe32(b, 10, 0x7FFFFFF0); })},
  };
  static const std::vector<FileFault> faults = AroundFaultsOfAnyFile("WaveFile", "rudo01.wav", own);
  return faults;
}

// Wave header: channels at 22, sample rate at 24, bits per sample at 34, data chunk length at 40.
const std::vector<FileFault>& WaveFaults() {
  // The offsets suppose a good file with the plain 44-byte header, its samples starting at byte
  // 44. A file of 1044 bytes thus holds 1000 of data, and the case of a few bytes too many claims
  // 1004.
  static const std::vector<FileFault> own = {
      {"DataLongerThanTheFile", Verdict::kNotValid, Patched([](Bytes& b) { PutLe32(b, 40, 0xFFFFFFF0u); })},
      {"DataAFewBytesLongerThanTheFile", Verdict::kNotValid,
       Patched([](Bytes& b) { PutLe32(b, 40, static_cast<std::uint32_t>(b.size() - 44 + 4)); })},
      {"FormatChunkLongerThanTheFile", Verdict::kNotValid,
       Patched([](Bytes& b) { PutLe32(b, 16, 0xFFFFFFF0u); })},
      {"ZeroChannels", Verdict::kNotValid, Patched([](Bytes& b) { PutLe16(b, 22, 0); })},
      {"ZeroSampleRate", Verdict::kNotValid, Patched([](Bytes& b) { PutLe32(b, 24, 0); })},
      {"HugeSampleRate", Verdict::kNotValid, Patched([](Bytes& b) { PutLe32(b, 24, 0xFFFFFFFFu); })},
      {"SampleRateJustAboveTheLimit", Verdict::kNotValid, Patched([](Bytes& b) { PutLe32(b, 24, 384001); })},
      {"SevenBitsPerSample", Verdict::kNotValid, Patched([](Bytes& b) { PutLe16(b, 34, 7); })},
      {"ZeroBitsPerSample", Verdict::kNotValid, Patched([](Bytes& b) { PutLe16(b, 34, 0); })},
      // Its format and data chunks renamed: the sound system's own loader is the one to refuse it.
      {"NoFormatOrDataChunk", Verdict::kNotValid, Patched([](Bytes& b) {
         // Only the four-letter names change, "fmt " at 12 and "data" at 36. The lengths after
         // them stay, so a reader can still step from chunk to chunk and finds neither of the two
         // it needs.
         std::copy_n("LIST", 4, b.begin() + 12);
         std::copy_n("JUNK", 4, b.begin() + 36);
       })},
  };
  static const std::vector<FileFault> faults = AroundFaultsOfAnyFile("Bitmap", "qor0.bmp", own);
  return faults;
}

// Goes by the name given in AroundFaultsOfAnyFile; renaming the fault there without changing this
// would end the rerun in BreakInPlace.
bool IsUnreadableFault(const FileFault& fault) {
  return std::string(fault.name) == "Unreadable";
}

bool BreakInPlace(TempFolder& folder, const std::string& file, const FileFault& fault) {
  folder.CopyAssets({file});
  const std::string path = folder.path + "/" + file;
  // The good bytes come from the assets folder itself, so the fault does not depend on a copy of
  // this file in `folder`.
  fault.make(path, ReadBytes(std::string(ORVEX_ASSETS_DIR) + "/" + file));
  // The order of the test matters: for other faults && stops at the first half, and no child
  // process is started. The fault must be made before this, as the rerun check tries to open the
  // file.
  return !(IsUnreadableFault(fault) && RanAgainWherePermissionsHold(path));
}
