// The headless game and the landing episode over it.
#include "env/Lander.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "platform/controls/Input.h"
#include "platform/drawing/DecodedPictures.h"
#include "platform/drawing/TextRenderer.h"
#include "platform/sound/SoundDevice.h"
#include "ui/Qorpas.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORVEX_RGB_SSSE3 1
#endif

namespace {

#ifdef ORVEX_RGB_SSSE3
// Four pixels a step on a processor with SSSE3: their 16 bytes (B G R A each, in memory) shuffled into 12 of
// R G B, stored as 16 of which the next step writes over the last 4. Gives how many pixels it did; the last few,
// whose store would pass the end, are the caller's.
__attribute__((target("ssse3"))) std::size_t RgbFourAtATime(const Pixel* p, std::uint8_t* rgb, std::size_t count) {
  // A mask entry of -1 writes a zero byte, so the last 4 of the 16 stored bytes are zeros until
  // the next step covers them.
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  std::size_t i = 0;
  // A store of 16 bytes covers five RGB pixels and one byte of a sixth, so six must remain
  // although only four are converted. With count 8 the step runs at i = 0 only and the result is
  // 4.
  for (; i + 6 <= count; i += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 3 * i), _mm_shuffle_epi8(four, order));
  }
  return i;
}
#endif

// A clock that stands still until the loop moves it to the timer's next deadline.
class SteppedClock final : public Clock {
 public:
  std::int64_t NowNs() const override { return now_; }
  void Set(std::int64_t ns) { now_ = ns; }

 private:
  std::int64_t now_ = 1'000'000'000;
};

// No sound device: the cues are asked for and nothing plays.
class SilentSound final : public SoundDevice {
 public:
  void Load(const std::string&) override {}
  bool Start() override { return true; }
  void Unload() override {}
};

// The given draws first, then the seeded generator's, which sees every reseed.
class SeededDraws final : public RandomSource {
 public:
  SeededDraws(std::optional<std::uint64_t> seed, std::deque<double> draws)
      : draws_(std::move(draws)), then_(seed) {}
  // A reseed reaches the generator alone; draws still queued keep their values and their order.
  void Randomize() override { then_.Randomize(); }
  double Random() override {
    if (draws_.empty()) return then_.Random();
    const double r = draws_.front();
    draws_.pop_front();
    return r;
  }

 private:
  std::deque<double> draws_;
  ClockSeededRandom then_;
};

// The lowest `digits` hex digits, with leading zeros: 0xab with 4 digits gives "00ab". `digits`
// must lie from 0 to 16, as it is subtracted from 16 without a sign.
std::string Hex(std::uint64_t hash, int digits) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(text).substr(16 - static_cast<std::size_t>(digits));
}

// 64-bit FNV-1a over the pixels, each taken lowest byte first by shifting, so the hash is the same
// on a processor of either byte order.
std::uint64_t Fnv(const Pixel* p, std::size_t count) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::size_t i = 0; i < count; ++i)
    for (int byte = 0; byte < 4; ++byte) {
      hash ^= (p[i] >> (8 * byte)) & 0xFFu;
      hash *= 0x100000001b3u;
    }
  return hash;
}

// Runs `then` in `folder` and comes back, by a handle, whatever happens.
template <class Then>
void InFolder(const std::string& folder, Then&& then) {
  // The current folder belongs to the whole process: while `then` runs, relative paths in other
  // threads resolve in `folder` too.
  const int before = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (before < 0) throw std::runtime_error("cannot note the current folder");
  // Made before the folder changes, so the handle is closed and the old folder restored even when
  // current_path fails or `then` throws. A failure here is only printed, because an exception
  // leaving a destructor during unwinding would end the program.
  struct Back {
    int fd;
    ~Back() {
      if (fchdir(fd) != 0) std::perror("orvex: cannot go back to the current folder");
      close(fd);
    }
  } back{before};
  std::error_code ec;
  std::filesystem::current_path(folder, ec);
  if (ec) throw std::runtime_error("the game's pictures cannot be found in " + folder + ": " + ec.message());
  then();
}

}  // namespace

// Keeps the clock given to the form within reach of Tick, which moves it.
struct HeadlessGame::Services {
  SteppedClock clock;
};

HeadlessGame::HeadlessGame(const std::string& assets, std::optional<std::uint64_t> seed,
                           std::deque<double> draws)
    : services_(std::make_unique<Services>()) {
  form_ = std::make_unique<TForm1>(TextRenderer::Shared(), services_->clock, std::make_unique<SilentSound>(),
                                   std::make_unique<SeededDraws>(seed, std::move(draws)));
  form_->ReportError = [](const std::exception&) {};
  // Every episode starts a window: its pictures are decoded once, then copied.
  KeepDecodedPictures(true);
  // FormCreate runs inside the assets folder because it looks for its pictures from the current
  // one. A folder that cannot be entered throws out of the constructor before the form is set up.
  InFolder(assets, [&] { form_->FormCreate(form_.get()); });
}

// Defined here, where Services is a complete type, as its unique_ptr needs in order to delete it.
HeadlessGame::~HeadlessGame() = default;

void HeadlessGame::Paint() { form_->Repaint(); }

void HeadlessGame::Key(std::uint16_t key) { form_->FormKeyDown(form_.get(), key, 0); }

// Game time passes without waiting: the clock jumps straight to the timer's deadline and the timer
// is then run at that moment. With no deadline the clock still advances by one interval, so 50 ms
// adds 50,000,000 ns. The interval is widened before the multiplication, since 2148 ms in
// nanoseconds would already overflow 32 bits.
void HeadlessGame::Tick() {
  TTimer& timer = form_->Timer1;
  if (const auto due = timer.NextDueNs()) {
    services_->clock.Set(*due);
  } else {
    services_->clock.Set(services_->clock.NowNs() + std::int64_t{timer.Interval()} * 1'000'000);
  }
  timer.RunDue(services_->clock.NowNs());
}

bool HeadlessGame::TimerRunning() const { return form_->Timer1.Enabled(); }
const GameState& HeadlessGame::State() const { return form_->State; }
const Framebuffer& HeadlessGame::Picture() const { return form_->Picture(); }

// Bounds belong to the better rank: 2.0 gives 4, 2.01 gives 3, and 3.0 still gives 1. The tests
// after the first rely on running from the slowest speed up.
int LandingRank(double v) {
  if (v > 3.0) return 0;
  if (v <= 1.0) return 6;
  if (v <= 1.75) return 5;
  if (v <= 2.0) return 4;
  if (v <= 2.25) return 3;
  if (v <= 2.5) return 2;
  return 1;
}

// The names are indexed by LandingRank's result; rank 0 and anything outside 1 to 6 give an empty
// string, not a null pointer.
const char* RankName(int rank) {
  static const char* const names[] = {"", "beginner", "novice", "advanced", "expert", "master", "grand master"};
  return rank >= 1 && rank <= 6 ? names[rank] : "";
}

Lander::Lander(std::string assets, int level, int maxTicks, double shaping)
    : assets_(std::move(assets)), level_(level), maxTicks_(maxTicks), shaping_(shaping) {
  if (level != 1 && level != 2) throw std::invalid_argument("level is 1 or 2");
  if (maxTicks < 0) throw std::invalid_argument("max_ticks is 0 (no limit) or more");
}

// Writes out the waiting ticks before the new line, which keeps the script in the order things
// happened. Three ticks and then Left become "tick 3" and "key Left"; an empty line only writes
// out the ticks.
void Lander::Line(const std::string& line) {
  if (pendingTicks_ > 0) {
    script_.push_back(pendingTicks_ == 1 ? "tick" : "tick " + std::to_string(pendingTicks_));
    pendingTicks_ = 0;
  }
  if (!line.empty()) script_.push_back(line);
}

void Lander::Reset(std::optional<std::uint64_t> seed, const std::vector<double>& draws) {
  // Written as a negated range so that NaN, which fails every comparison, is refused as well.
  for (const double d : draws)
    if (!(d >= 0 && d < 1)) throw std::invalid_argument("a draw is a number from 0 up to 1");
  // Built in a local first: if this throws, the previous episode, its script and its counters are
  // untouched.
  auto game = std::make_unique<HeadlessGame>(assets_, seed, std::deque<double>(draws.begin(), draws.end()));
  game_ = std::move(game);
  seed_ = seed;
  script_.clear();
  pendingTicks_ = 0;
  ticks_ = 0;
  done_ = false;
  // Draws and seed head the script because they are fixed before the game's first action.
  // Seventeen significant digits bring back exactly the same double when read.
  if (!draws.empty()) {
    std::string line = "draws";
    for (const double d : draws) {
      char text[32];
      std::snprintf(text, sizeof text, " %.17g", d);
      line += text;
    }
    Line(line);
  }
  if (seed) Line("seed " + std::to_string(*seed));
  game_->Paint();
  Line("paint");
  // The level key goes in before Space. Level 1 sends no key, so it relies on being the level a
  // new game has.
  if (level_ == 2) {
    game_->Key('2');
    Line("key 2");
  }
  game_->Key(VK_SPACE);
  Line("key Space");
}

// The checks come before any key or tick, so a refused call changes neither the game nor the
// script. Once done_ is set, only Reset clears it.
StepResult Lander::Step(int action) {
  if (!game_) throw EpisodeNotRunning("step() before reset(): call reset() first");
  if (done_) throw EpisodeNotRunning("step() after the episode ended: call reset() first");
  if (action < 0 || action >= kLanderActions) throw std::out_of_range("an action is 0, 1, 2 or 3");
  // Taken before the key as well as the tick, so the difference below covers everything the action
  // did.
  const double before = shaping_ != 0 ? Potential(game_->State()) : 0;
  // Both tables are indexed by the action and must keep the same order, or the script would record
  // a different key from the one sent.
  static constexpr std::uint16_t keys[] = {0, VK_UP, VK_LEFT, VK_RIGHT};
  static const char* const names[] = {"", "key Up", "key Left", "key Right"};
  if (action != 0) {
    game_->Key(keys[action]);
    Line(names[action]);
  }
  game_->Tick();
  ++pendingTicks_;
  ++ticks_;
  StepResult r;
  const GameState& s = game_->State();
  r.terminated = s.Outcome != 0;
  // ticks_ already includes this tick, so a limit of 500 truncates on the 500th step. A flight
  // decided on that very tick counts as terminated, not truncated.
  r.truncated = !r.terminated && maxTicks_ > 0 && ticks_ >= maxTicks_;
  r.reward = VerdictReward(s);
  // Over an episode these differences cancel out, leaving shaping_ times the last potential minus
  // the first, so hovering back and forth gains nothing.
  if (shaping_ != 0) r.reward += shaping_ * (Potential(s) - before);
  r.observation = Observe();
  done_ = r.terminated || r.truncated;
  return r;
}

// A landing faster than 3.0 has rank 0 and so earns 0, the same as a tick in mid-flight; one at
// 1.5 earns 5.
double Lander::VerdictReward(const GameState& s) {
  if (s.Outcome == 1) return -1.0;
  if (s.Outcome == 2) return LandingRank(s.LandingSpeed);
  return 0.0;
}

// At most 0, reached above the pad's aim point with a fall of 3.0 or less, the speed beyond which
// LandingRank gives 0. With PadX 100, ShipX 323 and a fall of 4.6, it is -218/436 - 1.6/16 = -0.6.
double Lander::Potential(const GameState& s) {
  const double fall = s.VertDir == 3 ? -s.VertSpeed : s.VertSpeed;
  const double off = std::abs(static_cast<double>(s.ShipX - (s.PadX + 5))) / 436.0;
  return -off - std::max(0.0, fall - 3.0) / 16.0;
}

Observation Lander::Observe() const {
  if (!game_) throw std::logic_error("no episode yet: call reset() first");
  const GameState& s = game_->State();
  const double fall = s.VertDir == 3 ? -s.VertSpeed : s.VertSpeed;
  // The sign comes from HorzDir alone: 1 gives plus, 2 gives zero, 3 gives minus, so direction 3
  // at speed 0.5 is -0.5.
  const double drift = (2 - s.HorzDir) * std::abs(s.HorzSpeed);  // the side pass's steps: 2 - HorzDir each
  return {static_cast<float>(s.ShipX),  static_cast<float>(s.ShipY), static_cast<float>(fall),
          static_cast<float>(drift),    static_cast<float>(s.PadX),  static_cast<float>(s.PadY),
          static_cast<float>(s.Level),  static_cast<float>(ticks_)};
}

// `rgb` must hold 3 x kWidth x kHeight bytes. The loops share `i`, each going on where the one
// before stopped, so the faster ones may leave any remainder to the last.
void Lander::Render(std::uint8_t* rgb) const {
  if (!game_) throw std::logic_error("no episode yet: call reset() first");
  const Pixel* p = game_->Picture().Data();
  const std::size_t count = static_cast<std::size_t>(Framebuffer::kWidth) * Framebuffer::kHeight;
  std::size_t i = 0;
#ifdef ORVEX_RGB_SSSE3
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) i = RgbFourAtATime(p, rgb, count);
#endif
  if constexpr (std::endian::native == std::endian::little) {
    // Two pixels (0xAARRGGBB) a store of 8 bytes: R G B R G B and two bytes that the next store writes over;
    // the last pair, whose store would pass the end, byte by byte below.
    for (; i + 2 < count; i += 2) {
      const std::uint64_t first = __builtin_bswap32(p[i]) >> 8;  // 0x00BBGGRR: R, G, B in memory
      const std::uint64_t second = __builtin_bswap32(p[i + 1]) >> 8;
      // The second pixel fills bytes 3 to 5, and bytes 6 and 7 stay zero. With three pixels left,
      // 9 bytes remain and the 8-byte store fits; with two, only 6 remain.
      const std::uint64_t both = first | (second << 24);
      // memcpy, because the target address is seldom a multiple of 8.
      std::memcpy(rgb + 3 * i, &both, sizeof both);
    }
  }
  for (; i < count; ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(p[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(p[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(p[i]);
  }
}

const GameState& Lander::State() const {
  if (!game_) throw std::logic_error("no episode yet: call reset() first");
  return game_->State();
}

const Framebuffer& Lander::Picture() const {
  if (!game_) throw std::logic_error("no episode yet: call reset() first");
  return game_->Picture();
}

// Adds the waiting ticks to the text without storing them, so asking in mid-flight does not split
// a run of ticks into two lines.
std::string Lander::Script() const {
  std::string text;
  for (const std::string& line : script_) text += line + "\n";
  if (pendingTicks_ > 0) text += (pendingTicks_ == 1 ? "tick" : "tick " + std::to_string(pendingTicks_)) + "\n";
  return text;
}

namespace {

std::string Real(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

// The script so far, then one "expect" line for each value of the current state and one for the
// picture. State() comes first because it throws when there is no episode, before game_ is used.
std::string Lander::Recording() const {
  const GameState& s = State();
  const TForm1& form = game_->Form();
  // Through long long, so that flags and small integer types print as numbers: true becomes 1.
  auto whole = [](auto v) { return std::to_string(static_cast<long long>(v)); };
  const std::pair<const char*, std::string> values[] = {
      {"Outcome", whole(s.Outcome)},
      {"VertDir", whole(s.VertDir)},
      {"HorzDir", whole(s.HorzDir)},
      {"Level", whole(s.Level)},
      {"AwaitingStart", whole(s.AwaitingStart)},
      {"Score", whole(s.Score)},
      {"ShipX", whole(s.ShipX)},
      {"ShipY", whole(s.ShipY)},
      {"BlastTick", whole(s.BlastTick)},
      {"GroundY", whole(s.GroundY)},
      {"PadX", whole(s.PadX)},
      {"PadY", whole(s.PadY)},
      {"TickInterval", whole(s.TickInterval)},
      {"VertSpeed", Real(s.VertSpeed)},
      {"HorzSpeed", Real(s.HorzSpeed)},
      {"StepSum", Real(s.StepSum)},
      {"LandingSpeed", Real(s.LandingSpeed)},
      {"ScratchText", s.ScratchText},
      {"SoundState", s.SoundState},
      {"Timer1.Enabled", whole(form.Timer1.Enabled())},
      {"Timer1.Interval", whole(form.Timer1.Interval())},
      {"Sounds", "none"},  // the actions leave the sounds off
      {"Errors", "none"},
      {"EndRequests", "0"},
  };
  std::string text = Script() + "\n# How the episode ended; written by the orvex package.\n";
  for (const auto& [name, value] : values) text += std::string("expect ") + name + " " + value + "\n";
  text += "expect " + PictureNameOfRendering() + " " + PictureDigest(game_->Picture()) + "\n";
  return text;
}

std::string PictureDigest(const Framebuffer& picture) {
  return Hex(Fnv(picture.Data(), static_cast<std::size_t>(Framebuffer::kWidth) * Framebuffer::kHeight), 16);
}

// Names the picture check after how text is drawn here: the sizes and pixels of a sample line at
// three heights are hashed. Where the text comes out differently the name differs too, which keeps
// digests from different renderings apart.
std::string PictureNameOfRendering() {
  TextRenderer& text = TextRenderer::Shared();
  std::string all;
  for (const int height : {13, 24, 31}) {
    const TextCell& cell =
        text.Render(height, "The ship was lost. Press Space to begin... <S>ound Off 0123456789 (12.00)",
                    0xFFFFFF00u, 0xFF000000u);
    all += std::to_string(cell.width) + "x" + std::to_string(cell.height) + ":" +
           Hex(Fnv(cell.pixels.data(), cell.pixels.size()), 16) + " ";
  }
  // Fnv takes pixels, so each character is widened to one; packing them more tightly would change
  // every name.
  const std::vector<Pixel> bytes(all.begin(), all.end());
  return "Picture." + Hex(Fnv(bytes.data(), bytes.size()), 16).substr(0, 8);
}
