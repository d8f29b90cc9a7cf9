// Turns the kept games on in the program: the keeper watches the main window from the start, and the
// launcher's options (ORVEX_RECORDS_TABLE=1 for rudo --records) are answered before the window opens.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "records/GameKeeper.h"
#include "records/RecordsTable.h"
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

void Say(const std::string& sentence) {
  std::fprintf(stderr, "rudo: %s.\n", sentence.c_str());
}

bool Asked(const char* variable) {
  const char* value = std::getenv(variable);
  return value && std::string(value) == "1";
}

class ProgramKeeper final : public GameKeeper {
 public:
  explicit ProgramKeeper(GameFolder& folder)
      : GameKeeper([] { return static_cast<const TForm1*>(Form1); }, folder, ORVEX_GAME_VERSION, UtcNow),
        folder_(folder) {}

  int Starting() override {
    if (!Asked("ORVEX_RECORDS_TABLE")) return -1;
    const std::string text = TableText(BestLandingsRows(folder_.ReadAll()));
    std::printf("%s(kept in %s)\n", text.c_str(),
                folder_.Path().empty() ? "no folder" : folder_.Path().c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

 private:
  GameFolder& folder_;
};

struct KeptGames {
  GameFolder folder{GameFolder::DefaultPath(), Say};
  ProgramKeeper keeper{folder};
  KeptGames() { WatchLoop(&keeper); }
  ~KeptGames() { WatchLoop(nullptr); }
};

const KeptGames keptGames;

}  // namespace
