// The application object over SDL: start-up, the forms, and the errors that leave their handlers.
#include "platform/app/TApplication.h"

#include <SDL.h>
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/app/LoopWatcher.h"
#include "platform/app/TForm.h"
#include "platform/base/FineSleep.h"
#include "platform/base/StandardStreams.h"
#include "platform/base/SystemMessages.h"
#include "platform/sound/MixerSoundDevice.h"
#include "platform/window/ErrorBox.h"
#include "platform/window/VideoDriver.h"
#include "platform/window/WindowSystemErrors.h"

// Initialize takes the process from its raw streams to an accepted video driver, or ends it with a
// line on stderr. Adopt then takes ownership of each form and runs its OnCreate, and an exception
// from there goes through ShowException to ErrorSink, by default a box whose quit request calls
// Terminate. Title is set before the first step that can fail with a message, as the stderr lines
// and the box caption both use it.
TApplication Application;

namespace {

// Why no display was opened: the display the environment names did not answer, or it names none.
std::string NoDisplayReason(const char* fallback) {
  std::string why;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    if (!value || !*value) continue;
    // With both set the text runs: cannot open the display DISPLAY=":0", nor
    // WAYLAND_DISPLAY="wayland-0".
    why += (why.empty() ? "cannot open the display " : ", nor ") + std::string(name) + "=\"" +
           Printable(value) + "\"";
  }
  if (!why.empty())
    return why +
           " (nothing answers there, or it does not let this program in); SDL fell back to its invisible \"" +
           Printable(fallback) + "\" driver. Set SDL_VIDEODRIVER=dummy to run without a window.";
  return "no display found (SDL fell back to its invisible \"" + Printable(fallback) +
         "\" driver); set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER=dummy to run without a window.";
}

}  // namespace

TApplication::TApplication()
    : ErrorSink([this](const std::string& caption, const std::string& message) {
        if (ShowErrorBox(caption, message).quitRequested) Terminate();
      }) {}

TApplication::~TApplication() = default;

void TApplication::Initialize(const char* argv0) {
  OpenClosedStandardStreams();
  IgnoreBrokenPipes();
  Title = TitleFromProgramPath(argv0 ? argv0 : "");
  // A watcher can end the process here, before SDL starts: 0 or more is the exit code, a negative
  // value lets start-up go on.
  if (LoopWatcher* watcher = WatchingLoop())
    if (const int code = watcher->Starting(); code >= 0) std::exit(code);
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "%s: cannot open a display: %s\n", Title.c_str(), Printable(SDL_GetError()).c_str());
    std::exit(1);
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // A headless driver is accepted only when the environment asked for it by name, in any letter
  // case; as a fallback it would leave the program running unseen.
  if (IsHeadlessDriver(driver) && !(requested && strcasecmp(requested, driver) == 0)) {
    std::fprintf(stderr, "%s: %s\n", Title.c_str(), NoDisplayReason(driver).c_str());
    SDL_Quit();
    std::exit(1);
  }
  videoReady_ = true;
  GuardWindowSystemErrors();
  StartFineSleeps();
  PrepareSoundOutput();
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  TForm* created = form.get();
  forms_.push_back(std::move(form));
  // The form is stored before OnCreate runs, so it stays owned, and stays the main form if it is
  // the first, even when the handler throws.
  if (!mainForm_) mainForm_ = created;
  try {
    if (created->OnCreate) created->OnCreate(created);
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::SetIcon(std::span<const std::uint32_t> pixels, int size) {
  icon_.assign(pixels.begin(), pixels.end());
  // The product is taken in size_t, so a large size cannot overflow int. Size 32 with 1024 pixels
  // is kept; with 1000 pixels iconSize_ becomes 0.
  iconSize_ = static_cast<std::size_t>(size) * static_cast<std::size_t>(size) == icon_.size() ? size : 0;
}

void TApplication::ShowException(const std::exception& error) {
  std::string message = error.what();
  // An empty message becomes a lone full stop.
  if (message.empty() || message.back() != '.') message += '.';
  if (ErrorSink) ErrorSink(Title, message);
}

std::string TitleFromProgramPath(const std::string& argv0) {
  const auto slash = argv0.find_last_of("/\\");
  std::string name = slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
  // A dot in first place is no extension, so ".rudo" keeps its name; "/games/RUDO.bin" goes from
  // "RUDO.bin" to "RUDO", then "rudo", then "Rudo".
  if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}
