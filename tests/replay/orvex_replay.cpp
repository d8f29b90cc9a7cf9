// Plays recorded games and checks how each ends, or records how they end now and says what changed.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/drawing/TextRenderer.h"
#include "replay/Replay.h"

namespace {

constexpr const char* kUsage =
    "usage: orvex_replay [--record] [--pictures] FILE...\n"
    "  Plays each recorded game on the game window and compares how it ends with the file's expectations:\n"
    "  every value that differs is printed as NAME: EXPECTED -> NOW, and the final picture of a game whose\n"
    "  picture differs is written to NAME-now.ppm in the current folder. Exit code 1 when any game differs.\n"
    "  --record  writes how each game ends now into its file instead, and prints what changed (OLD -> "
    "NEW).\n"
    "  --pictures  writes the final picture of every game to NAME-now.ppm, as it differs or not (to put two\n"
    "              machines' or two commits' pictures side by side: scripts/side-by-side.sh).\n";

// Set by main from --pictures and read only by Check, so it has no effect together with --record.
bool writeEveryPicture = false;

// Writes a game's final picture next to the current folder; the path written, or empty.
std::string KeepPicture(const std::string& path, const Framebuffer& picture) {
  // Only the stem is kept, so "games/first.replay" gives "first-now.ppm" in the current folder.
  // Two recordings with the same stem in different folders write to the same picture file.
  const std::string file = std::filesystem::path(path).stem().string() + "-now.ppm";
  return WritePicture(file, picture) ? file : std::string();
}

// Checks one game; true when it ends as recorded.
bool Check(const std::string& path) {
  // Errors from reading or playing are not caught here: they pass to main, which prints them and
  // counts the game as failed.
  const Recording recording = ReadRecording(path);
  const Ending ending = Play(recording);
  // A file without expectations counts as a failed check, so the exit code shows that it still has
  // to be recorded.
  if (recording.expected.empty()) {
    std::printf("%s: not recorded yet (orvex_replay --record %s)\n", path.c_str(), path.c_str());
    return false;
  }
  const std::vector<std::string> changes = Differences(recording.expected, ending.values);
  // Remembers that --pictures has already written the file, so a differing picture is not written
  // and announced twice.
  bool pictureKept = false;
  if (writeEveryPicture) {
    const std::string kept = KeepPicture(path, ending.picture);
    pictureKept = !kept.empty();
    if (pictureKept) std::printf("%s: the picture now: %s\n", path.c_str(), kept.c_str());
  }
  for (const std::string& change : changes) std::printf("%s: %s\n", path.c_str(), change.c_str());
  for (const std::string& change : changes) {
    // Differences prints one line per value, so the picture's line is known by its name at the
    // start. The hints below belong to that line alone.
    if (change.rfind(PictureName() + ":", 0) != 0) continue;
    // "(none)" on the left means that the recording has no digest for this rendering, which says
    // nothing about whether the game itself changed.
    if (change.find(": (none) -> ") != std::string::npos)
      std::printf(
          "%s: no picture is recorded for this machine's text rendering (%s): if the game is right, "
          "record it here with the target replay-record\n",
          path.c_str(), PictureName().c_str());
    if (!pictureKept) {
      const std::string kept = KeepPicture(path, ending.picture);
      if (!kept.empty()) std::printf("%s: the picture now: %s\n", path.c_str(), kept.c_str());
    }
    if (!TextRenderer::Shared().FoundRequestedFamily())
      std::printf("%s: the texts are drawn in %s, not in the game's font %s (Debian package %s)\n",
                  path.c_str(), TextRenderer::Shared().Family().c_str(), TextRenderer::kFamily,
                  TextRenderer::kPackage);
  }
  if (changes.empty()) std::printf("%s: ends as recorded\n", path.c_str());
  return changes.empty();
}

// Records one game; true when its file could be written.
bool Record(const std::string& path) {
  const Recording recording = ReadRecording(path);
  const Ending ending = Play(recording);
  // Compared with the old expectations read above, before the file is replaced, so that the
  // changes can still be listed afterwards.
  const std::vector<std::string> changes = Differences(recording.expected, ending.values);
  const std::string text = RecordedText(recording, ending.values);
  // The text goes to a file beside the recording and is then renamed over it, so a write that
  // fails halfway leaves the old recording whole.
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    // A failed open or write leaves the stream in a failed state, so this one test after the flush
    // catches both.
    if (!out.flush()) {
      std::printf("%s: cannot write %s\n", path.c_str(), temporary.c_str());
      return false;
    }
  }
  // The block above has closed the stream by now. A rename that fails throws, and main reports it
  // for this file.
  std::filesystem::rename(temporary, path);
  if (recording.expected.empty()) {
    std::printf("%s: recorded\n", path.c_str());
  } else if (changes.empty()) {
    std::printf("%s: unchanged\n", path.c_str());
  }
  // On a first recording every value would be listed as new, so the list is printed only when
  // there were expectations before.
  for (const std::string& change : changes)
    if (!recording.expected.empty()) std::printf("%s: %s\n", path.c_str(), change.c_str());
  return true;
}

}  // namespace

// Returns 0 when every game went well, 1 when any differed, was not recorded yet or failed, and 2
// when the arguments make no sense. Options may stand anywhere among the files, as no game is
// played until all arguments are read.
int main(int argc, char** argv) {
  bool record = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--record") == 0) {
      record = true;
    } else if (std::strcmp(argv[i], "--pictures") == 0) {
      writeEveryPicture = true;
    } else if (argv[i][0] == '-') {
      // Any other argument starting with '-' ends up here, so a file with such a name has to be
      // given as "./-name".
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      files.emplace_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  bool allWell = true;
  for (const std::string& file : files) {
    try {
      // The game stands left of && so that it is played even after an earlier one failed; the
      // other way round, the first failure would skip all the rest.
      allWell = (record ? Record(file) : Check(file)) && allWell;
    } catch (const std::exception& e) {
      // An error ends only its own game: the loop goes on with the next file.
      std::printf("%s: %s\n", file.c_str(), e.what());
      allWell = false;
    }
  }
  return allWell ? 0 : 1;
}
