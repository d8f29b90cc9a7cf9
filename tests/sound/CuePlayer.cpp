// Plays the game's cues headless through the machine's sound system, for the tests of a server's sink.
//
//   orvex_cue_player ASSETS STEP...
//
// A step is S (the sound switched off or on, as the key does) or a cue's file, rudo00.wav, rudo01.wav or
// rudo02.wav: a game started (Space) and landed at the speed whose verdict plays that cue, then waited for
// until nothing sounds. Four more steps let a test act on the server meanwhile: closed (waits until the
// device has closed), closing (waits until it is no longer open, its close perhaps still going on), hold (a cue loaded beside the game's, which keeps the device open) and release (that
// cue unloaded). A step - reads the next steps from stdin, one a line, and prints "done STEP" after each, so
// that a test can act between them. After the last step it waits until the device is closed, so that every
// cue has left the game. Prints each step (a landing with how long its tick took), and the audio driver in
// use, on stdout; exits 1 when a verdict differs or the game reported an error.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/MixerSoundDevice.h"
#include "support/GameFixture.h"

namespace {

struct Landing {
  const char* file;
  double touchdown;  // the falling speed before the last tick's gravity
  std::uint8_t outcome;
};
constexpr Landing kLandings[] = {{"rudo00.wav", 0.75, 2}, {"rudo01.wav", 2.0, 2}, {"rudo02.wav", 3.5, 1}};

// Polls until the condition holds or a minute has passed, more than a loaded machine needs for a cue to end.
bool Eventually(bool (*holds)()) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!holds()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: orvex_cue_player ASSETS STEP...\n");
    return 2;
  }
  PrepareSoundOutput();
  const char* driver = SDL_GetCurrentAudioDriver();
  std::printf("driver %s\n", driver ? driver : "none");
  Game game(argv[1], {0.5, 0.5}, MakeMixerSoundDevice());
  int failures = 0;
  game.form().ReportError = [&failures](const std::exception& e) {
    std::fprintf(stderr, "reported: %s\n", e.what());
    ++failures;
  };
  game.Paint();
  std::unique_ptr<SoundDevice> beside;  // the cue of hold
  int next = 2;
  bool fromStdin = false;
  std::string step;
  for (;; std::fflush(stdout)) {
    if (fromStdin) std::printf("done %s\n", step.c_str());
    if (!fromStdin && next == argc) break;
    if (!fromStdin && std::strcmp(argv[next], "-") != 0) {
      step = argv[next++];
    } else {
      fromStdin = true;
      std::fflush(stdout);
      if (!std::getline(std::cin, step)) break;
    }
    if (step == "S") {
      game.Key('S');
      std::printf("sound %s\n", game.state().SoundState.c_str());
      continue;
    }
    if (step == "closing") {
      if (!Eventually([] { return !SoundOutputOpen(); })) {
        std::fprintf(stderr, "the device stays open\n");
        return 1;
      }
      continue;
    }
    if (step == "closed") {
      if (!Eventually([] { return !SoundOutputOpen() && !SoundOutputClosing(); })) {
        std::fprintf(stderr, "the device stays open\n");
        return 1;
      }
      continue;
    }
    if (step == "hold") {
      beside = MakeMixerSoundDevice();
      beside->Load(std::string(argv[1]) + "/rudo01.wav");
      std::printf("holding, device %s\n", SoundOutputOpen() ? "open" : "closed");
      continue;
    }
    if (step == "release") {
      beside.reset();
      continue;
    }
    const Landing* landing = nullptr;
    for (const Landing& l : kLandings)
      if (step == l.file) landing = &l;
    if (!landing) {
      std::fprintf(stderr, "no such step: %s\n", step.c_str());
      return 2;
    }
    GameState& s = game.state();
    if (s.AwaitingStart) game.Key(VK_SPACE);
    s.ShipX = s.PadX;
    s.ShipY = s.PadY - 27;
    s.VertDir = 1;
    s.VertSpeed = landing->touchdown;
    const auto before = std::chrono::steady_clock::now();
    game.Tick();
    const auto tick = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before);
    if (s.Outcome != landing->outcome) {
      std::fprintf(stderr, "%s: verdict %d, not %d\n", step.c_str(), s.Outcome, landing->outcome);
      ++failures;
    }
    const int playing = PlayingSoundCues();
    std::printf("landed %s sound %s playing %d tick %.1f ms\n", step.c_str(), s.SoundState.c_str(), playing,
                tick.count());
    std::fflush(stdout);
    if (!Eventually([] { return PlayingSoundCues() == 0; })) {
      std::fprintf(stderr, "%s: the cue never ended\n", step.c_str());
      return 1;
    }
  }
  if (!Eventually([] { return !SoundOutputOpen() && !SoundOutputClosing(); })) {
    std::fprintf(stderr, "the device stays open after the last cue\n");
    return 1;
  }
  std::printf("closed\n");
  return failures == 0 ? 0 : 1;
}
