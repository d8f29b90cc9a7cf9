// Turns the kept games on in the program: the keeper watches the main window from the start, and the
// launcher's options (ORVEX_RECORDS_TABLE=1 for rudo --records) are answered before the window opens; in a
// page the page is told of the best landings at the start and after each kept game.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/TApplication.h"
#ifdef _WIN32
#include "platform/base/UserFolders.h"
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include "records/BestLandings.h"
#include "records/GameKeeper.h"
#include "records/RecordsTable.h"
#include "records/ReplayDriver.h"
#include "ui/Qorpas.h"

namespace {

std::string UtcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

void Say(const std::string& sentence) {
  std::fprintf(stderr, "rudo: %s.\n", sentence.c_str());
}

#ifdef __EMSCRIPTEN__
EM_JS(void, RecordsToPage, (const char* text), {
  if (Module.recordsKept) Module.recordsKept(UTF8ToString(text));
});
#endif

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
#ifdef __EMSCRIPTEN__
    TellPage();
#endif
    if (const char* replay = std::getenv("ORVEX_REPLAY"); replay && *replay) return StartReplay(replay);
#ifdef _WIN32
    // rudo.exe starts without a launcher: it answers its own --records and --replay FILE|last|best
    const std::vector<std::string> args = ProgramArguments();
    if (args.size() == 3 && args[1] == "--replay" && !args[2].empty()) return StartReplay(args[2]);
    const bool table = args.size() == 2 && args[1] == "--records";
    if (table) ShowOutputInParentConsole();
    if (!table && !Asked("ORVEX_RECORDS_TABLE")) return -1;
#else
    if (!Asked("ORVEX_RECORDS_TABLE")) return -1;
#endif
    const std::string text = TableText(BestLandingsRows(folder_.ReadAll()));
    std::printf("%s(kept in %s)\n", text.c_str(),
                folder_.Path().empty() ? "no folder" : folder_.Path().c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

 private:
#ifdef __EMSCRIPTEN__
  void Kept() override { TellPage(); }
  // The best landings, a row a line and tabs between the cells, to the page's Module.recordsKept (the folder
  // itself is saved in the page's storage by the fsync of each write, web/site/records.js).
  void TellPage() {
    std::string text;
    for (const std::vector<std::string>& row : BestLandingsRows(folder_.ReadAll())) {
      for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
      text += "\n";
    }
    RecordsToPage(text.c_str());
  }
#endif
  // Plays the kept game in the window (-1: go on), or says why not (1).
  int StartReplay(const std::string& asked) {
    std::string file = asked;
    std::string text;
    std::string why;
    if (asked == "last" || asked == "best") {
      const std::vector<GameFolder::Entry> games = folder_.ReadAll();
      const std::vector<GameFolder::Entry> best = BestLandings(games);
      const std::vector<GameFolder::Entry>& from = asked == "last" ? games : best;
      if (from.empty()) {
        Say(std::string("no ") + (asked == "last" ? "game" : "landing") + " is kept in " +
            (folder_.Path().empty() ? "a data folder" : folder_.Path()) + " to replay");
        return 1;
      }
      const std::string& name = asked == "last" ? from.back().name : from.front().name;
      file = folder_.Path() + "/" + name;
      text = folder_.ReadText(name, why);
    } else {
      // A C file, not a stream: the streams would bring the whole of the C++ library's locales into the page.
      std::FILE* in = std::fopen(file.c_str(), "rb");
      if (!in) {
        why = "it cannot be read";
      } else {
        char piece[65536];
        std::size_t got;
        while ((got = std::fread(piece, 1, sizeof piece, in)) > 0) text.append(piece, got);
        if (std::ferror(in)) why = "it cannot be read";
        std::fclose(in);
      }
    }
    if (!why.empty()) {
      Say("cannot replay " + file + ": " + why);
      return 1;
    }
    const KeptGameRead read = ReadKeptGame(text);
    if (!read.whole) {
      Say("cannot replay " + file + ": it is damaged or not a kept game (" + read.why +
          "); nothing is played");
      return 1;
    }
    if (read.game.gameVersion != ORVEX_GAME_VERSION) {
      Say("cannot replay " + file + ": it was played with Orvex " + read.game.gameVersion +
          ", and this is Orvex " + ORVEX_GAME_VERSION +
          "; a game plays out exactly only on the version that played it");
      return 1;
    }
    try {
      replay_.emplace(
          ParseReplay(read.game.script, static_cast<std::size_t>(read.game.from)), [] { return Form1; },
          [] { Application.Terminate(); });
    } catch (const std::runtime_error& error) {
      Say("cannot replay " + file + ": " + error.what() + "; nothing is played");
      return 1;
    }
    WatchLoop(&*replay_);
    return -1;
  }

  GameFolder& folder_;
  std::optional<ReplayDriver> replay_;
};

struct KeptGames {
  GameFolder folder{GameFolder::DefaultPath(), Say};
  ProgramKeeper keeper{folder};
  KeptGames() { WatchLoop(&keeper); }
  ~KeptGames() { WatchLoop(nullptr); }
};

const KeptGames keptGames;

}  // namespace
