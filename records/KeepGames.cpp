// Turns the kept games on in the program: the keeper watches the main window from the start.
#include <chrono>
#include <cstdio>
#include <ctime>

#include "records/GameKeeper.h"
#include "ui/Qorpas.h"

namespace {

std::string UtcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

struct KeptGames {
  GameFolder folder{GameFolder::DefaultPath(), [](const std::string& sentence) {
                      std::fprintf(stderr, "rudo: %s.\n", sentence.c_str());
                    }};
  GameKeeper keeper{[] { return static_cast<const TForm1*>(Form1); }, folder, ORVEX_GAME_VERSION, UtcNow};
  KeptGames() { WatchLoop(&keeper); }
  ~KeptGames() { WatchLoop(nullptr); }
};

const KeptGames keptGames;

}  // namespace
