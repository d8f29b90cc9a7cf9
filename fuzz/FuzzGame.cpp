// Fuzzes the game itself: input bytes become keys, clicks, ticks and repaints on a real game window, and the
// game's rules are checked after every one of them.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/drawing/TextRenderer.h"
#include "support/GameFixture.h"

namespace {

// The keys an event byte chooses from: every key the game knows, and a few it ignores.
constexpr std::uint16_t kKeys[16] = {VK_SPACE, VK_UP,     VK_LEFT, VK_RIGHT,   VK_PRIOR, VK_NEXT, 'S', '1',
                                     '2',      VK_ESCAPE, VK_DOWN, VK_NUMPAD0, 'A',      '0',     '3', 13};

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

class RuleChecker {
 public:
  explicit RuleChecker(Game& game) : game_(game), outcome_(game.state().Outcome) {}

  void Check(const char* after) {
    const GameState& s = game_.state();
    const TCanvas& canvas = game_.form().Canvas;
    after_ = after;
    Expect(s.ShipX >= 6 && s.ShipX <= 442, "ShipX within 6..442");
    Expect(s.VertSpeed >= 0 && std::floor(s.VertSpeed * 4) == s.VertSpeed * 4,
           "VertSpeed a non-negative multiple of 0.25");
    Expect(s.HorzSpeed == -0.5 || s.HorzSpeed == 0 || s.HorzSpeed == 0.5, "HorzSpeed one of -0.5, 0, 0.5");
    Expect(s.HorzSpeed <= 0 || s.HorzDir == 3, "HorzSpeed positive only while HorzDir is 3");
    Expect(s.HorzSpeed >= 0 || s.HorzDir == 1, "HorzSpeed negative only while HorzDir is 1");
    const int from = outcome_;
    const int to = s.Outcome;
    Expect(from == to || (from == 0 && (to == 1 || to == 2)) || ((from == 1 || from == 2) && to == 0),
           "Outcome changes only 0->1, 0->2, 1->0 or 2->0");
    outcome_ = s.Outcome;
    Expect(s.BlastTick >= 0 && s.BlastTick <= 34, "BlastTick within 0..34");
    Expect(s.TickInterval >= 1 && s.TickInterval <= 99, "TickInterval within 1..99");
    Expect(canvas.Font.Size == 10, "the font rests at 10 points");
    Expect(canvas.Font.Color == clYellow, "the font rests yellow");
    Expect(canvas.Brush.Color == clBlack, "the brush rests black");
    // start-up never sets the pen: it stays black until a handler first makes it yellow, and yellow from then
    // on
    if (canvas.Pen.Color == clYellow) penSet_ = true;
    Expect(canvas.Pen.Color == (penSet_ ? clYellow : clBlack),
           "the pen rests yellow (black before it is first set)");
  }

 private:
  void Expect(bool holds, const char* rule) {
    if (holds) return;
    std::cerr << "game rule broken after " << after_ << ": " << rule << "\n";
    PrintTo(game_.state(), &std::cerr);
    std::cerr << "\n";
    std::abort();
  }

  Game& game_;
  int outcome_;
  bool penSet_ = false;
  const char* after_ = "";
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static_cast<void>(TextRenderer::Shared());
  return 0;
}

// The first two bytes place the first pad; then each byte is an event, its low three bits saying which:
// 0-1 a key, 2 a click (two more bytes: column, row), 3-4 the next tick, 5 a stall of the process,
// 6 a repaint or a change of whether cues fail, 7 a random draw for the next reset (four more bytes).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const double padX = in.Next() / 256.0;
  const double padY = in.Next() / 256.0;
  Game game(ORVEX_ASSETS_DIR, {padX, padY});
  if (!game.createErrors.empty()) {
    std::cerr << "the game's assets did not load: " << game.createErrors.front() << "\n";
    std::abort();
  }
  RuleChecker rules(game);
  rules.Check("start-up");
  bool cuesFail = false;
  int events = 0;
  while (!in.Empty() && events++ < 20000) {
    const std::uint8_t op = in.Next();
    const int arg = op >> 3;
    switch (op & 7) {
      case 0:
      case 1:
        game.Key(kKeys[arg & 15]);
        rules.Check("a key");
        break;
      case 2: {
        const int x = in.Next() * 2 - 6;
        const int y = in.Next() % 24 - 2;
        game.Click(x, y, static_cast<TMouseButton>(arg % 3));
        rules.Check("a click");
        break;
      }
      case 3:
      case 4:
        // the timer's next tick, as the message loop delivers it; a stopped timer lets time pass
        if (const auto due = game.form().Timer1.NextDueNs()) {
          game.clock.AdvanceNs(*due - game.clock.NowNs());
        } else {
          game.clock.AdvanceMs(arg + 1);
        }
        game.form().Timer1.RunDue(game.clock.NowNs());
        rules.Check("a tick");
        break;
      case 5:
        game.clock.AdvanceMs(100.0 + 50.0 * arg);
        game.form().Timer1.RunDue(game.clock.NowNs());
        rules.Check("ticks after a stall");
        break;
      case 6:
        if (arg & 1) {
          cuesFail = !cuesFail;
          for (const char* cue : {"/rudo00.wav", "/rudo01.wav", "/rudo02.wav"}) {
            if (cuesFail) {
              game.sound->unreadable.insert(game.state().StartDir + cue);
            } else {
              game.sound->unreadable.erase(game.state().StartDir + cue);
            }
          }
        } else {
          game.Paint();
          rules.Check("a repaint");
        }
        break;
      default: {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = (bits << 8) | in.Next();
        game.random->draws.push_back(bits / 4294967296.0);
        break;
      }
    }
  }
  return 0;
}
