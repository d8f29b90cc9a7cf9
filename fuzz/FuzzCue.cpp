// Fuzzes the cue checker alone, straight from memory: it takes the bytes or refuses them in one of its own
// sentences, and never reads past them (the sanitizers watch).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/sound/CueFile.h"

namespace {

[[noreturn]] void Broken(const char* rule, const std::string& detail = "") {
  std::fprintf(stderr, "cue check rule broken: %s %s\n", rule, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "/fuzz/cue.wav";
  // A copy of exactly the input's size, so that a read past its end is one past an allocation.
  auto* bytes = static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
  if (size) std::memcpy(bytes, data, size);
  try {
    CheckWave(std::span<const std::uint8_t>(bytes, size), path);
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
      Broken("taken without RIFF and WAVE");
  } catch (const EMCIDeviceError& error) {
    const std::string said = error.Message();
    const std::string start = "Cannot play " + path + ": ";
    if (said.rfind(start, 0) != 0) Broken("a refusal not naming the file:", said);
    const std::string why = said.substr(start.size());
    if (why != "not a wave file" && why != "not a sound format a cue can have" &&
        why != "its header claims more sound than the file holds" &&
        why != "longer than a sound cue may be (4 seconds)")
      Broken("a refusal in other words:", said);
  }
  std::free(bytes);
  return 0;
}
