// Fuzzes wave reading through the media player and the machine's sound system, from a file as the game reads
// cues.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/sound/MixerSoundDevice.h"
#include "platform/sound/TMediaPlayer.h"

namespace {

std::string& CuePath() {
  static std::string path;
  return path;
}

[[noreturn]] void Broken(const char* rule) {
  std::fprintf(stderr, "wave rule broken: %s\n", rule);
  std::abort();
}

}  // namespace

// Runs with the dummy sound device unless SDL_AUDIODRIVER names another (one that cannot open tries the
// path without a device). The cue file lives in a folder of its own, removed at exit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  PrepareSoundOutput();
  std::string folder = (std::filesystem::temp_directory_path() / "orvex-fuzz-wave-XXXXXX").string();
  if (!mkdtemp(folder.data())) Broken("cannot make a temporary folder");
  CuePath() = folder + "/cue.wav";
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(CuePath()).parent_path(), ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(CuePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  static TMediaPlayer player(MakeMixerSoundDevice());
  player.FileName = CuePath();
  try {
    player.Open();
  } catch (const EMCIDeviceError& error) {
    if (player.IsOpen()) Broken("a refused cue stays open");
    if (error.Message().empty()) Broken("an error without the sound system's text");
    return 0;
  }
  if (!player.IsOpen()) Broken("an opened cue is not open");
  player.Play();
  return 0;
}
