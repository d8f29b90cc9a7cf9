// The program under what its surroundings do to it: a stderr nobody reads any more, few file handles,
// a display that cannot be reached, control characters in what it echoes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <memory>

#include <filesystem>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/drawing/TBitmap.h"
#include "platform/sound/MixerSoundDevice.h"
#include "support/ChildProcess.h"
#include "support/GameFixture.h"

namespace {

namespace fs = std::filesystem;

#ifdef ORVEX_RUDO_PATH
// The headless program in `folder`, ending by itself once its first frame is on screen.
ChildResult RunHeadless(const ChildSetup& setup, const std::string& folder,
                        std::map<std::string, std::string> set = {}) {
  set.emplace("SDL_VIDEODRIVER", "dummy");
  set.emplace("SDL_AUDIODRIVER", "dummy");
  set.emplace("ORVEX_EXIT_AFTER_FIRST_FRAME", "1");
  return RunChildWith(setup, ORVEX_RUDO_PATH, folder, {}, set, 60);
}

// `rudo 2>&1 | head -n1`: head has ended, and the start-up error goes to a pipe nobody reads.
TEST(BrokenPipeTest, AMessageToAClosedStderrDoesNotEndTheGame) {
  TempFolder empty;  // no pictures: the start-up error is written to stderr before the first frame
  ChildSetup setup;
  setup.stderrBrokenPipe = true;
  const ChildResult r = RunHeadless(setup, empty.path);
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.signal, 0) << "the game was killed by signal " << r.signal;
  EXPECT_TRUE(r.exited && r.exitCode == 0) << "exit code " << r.exitCode;
}

// DISPLAY set, but no X server there: the message names the display that did not answer.
TEST(UnreachableDisplayTest, TheMessageNamesTheDisplayThatDidNotAnswer) {
  TempFolder runtime;  // no Wayland socket either
  const ChildResult r =
      RunChild(ORVEX_RUDO_PATH, ORVEX_ASSETS_DIR, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
               {{"DISPLAY", ":9999"}, {"XDG_RUNTIME_DIR", runtime.path}, {"SDL_AUDIODRIVER", "dummy"}}, 60);
  ASSERT_TRUE(r.exited) << "signal " << r.signal << (r.hung ? ", hung" : "");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errorOutput.find("cannot open the display DISPLAY=\":9999\""), std::string::npos)
      << r.errorOutput;
  EXPECT_EQ(r.errorOutput.find("no display found"), std::string::npos) << r.errorOutput;
}

// What the program echoes of its environment reaches a terminal: escape sequences are shown, not obeyed.
TEST(ControlCharacterTest, AnEnvironmentValueIsEchoedWithItsControlCharactersShown) {
  const ChildResult r = RunHeadless({}, ORVEX_ASSETS_DIR, {{"ORVEX_SCALE", "\x1b[2J\x1b]0;title\x07\r2"}});
  ASSERT_TRUE(r.exited && r.exitCode == 0) << "exit code " << r.exitCode << ", signal " << r.signal;
  EXPECT_NE(r.errorOutput.find("ORVEX_SCALE=\"\\x1b[2J\\x1b]0;title\\x07\\x0d2\""), std::string::npos)
      << r.errorOutput;
  for (const char c : r.errorOutput)
    EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F)
        << "a control character " << static_cast<int>(c) << " on stderr: " << r.errorOutput;
}
#endif

// Whether this process holds PATH open: a cue's file is closed by its reading thread, a moment after the cue
// is let go.
bool HoldsOpen(const std::string& path) {
  std::error_code error;
  const fs::path wanted = fs::weakly_canonical(path, error);
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
    std::error_code gone;
    if (fs::read_symlink(entry.path(), gone) == wanted) return true;
  }
  return false;
}

// With every file handle taken, a picture or a cue that exists is not reported as if it were missing.
TEST(NoFileHandleTest, AFileThatExistsIsReportedWithWhyItCouldNotBeOpened) {
  struct Case {
    const char* name;
    std::string path;
    std::function<void(const std::string&)> open;
  };
  std::unique_ptr<SoundDevice> sound = MakeMixerSoundDevice();
  const Case cases[] = {
      {"a picture", std::string(ORVEX_ASSETS_DIR) + "/qor0.bmp",
       [](const std::string& path) { TBitmap().LoadFromFile(path); }},
      {"a cue", std::string(ORVEX_ASSETS_DIR) + "/rudo00.wav",
       [&sound](const std::string& path) { sound->Load(path); }},
  };
  for (const Case& c : cases) {
    // Opened once with handles to spare: the file is there and good. (Under UBSan this also fills the type
    // check's cache, which otherwise needs a pipe of its own to test memory, and with no handle left reports
    // a stream as an object of no type.)
    ASSERT_NO_THROW(c.open(c.path)) << c.name;
    // A loaded cue keeps its file open to read its samples as it plays: let it go, so that every handle is
    // taken below.
    sound->Unload();
    for (int waited = 0; HoldsOpen(c.path) && waited < 10000; ++waited) usleep(1000);
    ASSERT_FALSE(HoldsOpen(c.path)) << c.name << ": still open 10 s after it was let go";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd = 0; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    // Kept, and read only once handles are free again: UBSan checks the type of what a message is asked of.
    std::exception_ptr raised;
    try {
      c.open(c.path);
    } catch (...) {
      raised = std::current_exception();
    }
    for (const int fd : taken) close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    std::string message = "(nothing raised)";
    try {
      if (raised) std::rethrow_exception(raised);
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_NE(message.find(c.path), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find("may open no more files (its limit is 256 open files"), std::string::npos)
        << c.name << ": " << message;
  }
}

}  // namespace
