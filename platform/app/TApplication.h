// The application object: starts the platform, creates the main window, reports errors, runs the loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Clock.h"

class TForm;

class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Caption of the error box; the program's file name, capitalised, until set otherwise.
  std::string Title;

  // Starts the window system, the events and the sound. Without a usable display (or the headless drivers
  // asked for by name) it says why on stderr and ends the process with exit code 1.
  void Initialize(const char* argv0);

  // Builds the form, stores it in `form`, then runs its OnCreate; an error leaving OnCreate is shown in
  // the error box and creation goes on. The first form created is the main window.
  template <class Form>
  void CreateForm(Form*& form) {
    auto created = std::make_unique<Form>();
    form = created.get();
    Adopt(std::move(created));
  }

  // Called once, after the forms are created: shows the main window and handles its events until Terminate
  // or until the window is closed. Without a main form, or after Terminate, it returns at once; when the
  // window cannot be opened it says why on stderr and ends the process with exit code 1.
  void Run();
  // From any handler: the loop ends before it runs another one (a timer of the same pass included).
  void Terminate() { terminated_ = true; }
  // Whether Terminate was called (or the window closed).
  bool Terminated() const { return terminated_; }

  // Shows an error that left a handler: the error box (when a display can show one) and stderr.
  void ShowException(const std::exception& error);

  // Where ShowException sends a message; unless replaced (tests record instead), the error box, after which a
  // request to end the program made while it was open ends the application.
  std::function<void(const std::string& caption, const std::string& message)> ErrorSink;

  // The window icon: size x size pixels, 0xAARRGGBB, row by row from the top; called before Run, which
  // uses it when it opens the window. Pixels that are not size x size give no icon.
  void SetIcon(std::span<const std::uint32_t> pixels, int size);

  // The first form created; null before CreateForm.
  TForm* MainForm() const { return mainForm_; }

  // How many frames the loop has put on screen so far; safe to read from another thread.
  std::uint64_t PresentCount() const { return presents_.load(std::memory_order_relaxed); }

  // The clock the loop waits on; the form's timers must use the same one.
  const Clock& LoopClock() const { return *clock_; }

  // A message for the error box once the main window is open and painted (a font file missing from beside
  // the program); empty for none. Called before Run.
  void ShowWhenOpen(const std::string& message) { whenOpen_ = message; }

 private:
  void Adopt(std::unique_ptr<TForm> form);
  struct Loop;              // the running loop's state and steps (MessageLoop.cpp)
  struct MeasurementHooks;  // the first-frame exit and the present counter, in one place
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  std::atomic<std::uint64_t> presents_ = 0;  // PresentCount(), counted by MeasurementHooks
  bool videoReady_ = false;
  const Clock* clock_ = &Clock::Steady();
  std::vector<std::uint32_t> icon_;
  int iconSize_ = 0;
  std::string whenOpen_;  // ShowWhenOpen
};

// The process's application object.
extern TApplication Application;

// The application title the platform gives a program: its file name without directory or extension,
// the first letter upper case and the rest lower case ("rudo" gives "Rudo").
std::string TitleFromProgramPath(const std::string& argv0);
