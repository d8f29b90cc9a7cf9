// The game's main window: the form class TForm1 with its components, its game state and every handler.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "game/GameState.h"
#include "platform/app/MachineServices.h"
#include "platform/app/TForm.h"
#include "platform/app/TTimer.h"
#include "platform/base/Random.h"
#include "platform/drawing/TBitmap.h"
#include "platform/sound/TMediaPlayer.h"

class Clock;
class TextRenderer;

class TForm1 : public TForm {
 public:
  // The window on this machine's font, clock, sound system and random generator.
  TForm1();
  // The window on services of the caller's choosing (tests, benchmarks, fuzzing).
  explicit TForm1(FormServices services);
  TForm1(TextRenderer& text, const Clock& clock, std::unique_ptr<SoundDevice> sound,
         std::unique_ptr<RandomSource> random);

  TTimer Timer1;
  TMediaPlayer MediaPlayer1;

  void Timer1Timer(TObject* Sender);
  void FormCreate(TObject* Sender);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  void qor00();
  void qor01();
  void qor02();
  void qor03();
  void FormPaint(TObject* Sender);
  void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

  // The unit's variables, shared by every handler.
  GameState State;

  // Shows an error that the game carries on after (a sound cue that cannot be opened).
  std::function<void(const std::exception& error)> ReportError;
  // Ends the program: leaves the message loop, after which the process exits with code 0.
  std::function<void()> EndProgram;

  // The 39 characters that open the status line.
  static constexpr const char* kCreditText = "ORVEX: A MOON LANDER (C) 2026 MOONWORKS";
  // The picture files, in the order they are read, and the variable each picture is kept in.
  struct ImageFile {
    const char* fileName;
    TBitmap* GameState::*variable;
  };
  static const std::array<ImageFile, 11> kImageFiles;

  // The drawing elements that several handlers share.
  void DrawFrameLines();
  void DrawStatusLine();
  void DrawStatusBox(int left, int right);
  void DrawLevelBoxes();
  void DrawSpeedNumber();
  void DrawSpeedLabels();
  void DrawSpeedIndicator();
  void DrawTitleTexts();

  // The commands a key and a click both give: choose the thrust level, switch the sounds.
  void ChooseLevel(std::uint8_t level);
  void ToggleSound();

 private:
  // The flight tick's stages, in the order Timer1Timer runs them.
  void SidewaysPass();
  void ApplyGravity();
  void VerticalPass();
  void GroundTest();
  void PadTest();
  void CrashAnimation();
  // What the ground test and the pad test do with a lost ship.
  void LoseShip(double landingSpeed);

  void ChangeInterval(std::uint16_t key);
  void StartFirstGame();
  void StartNewGame();
  void Thrust();

  std::array<std::unique_ptr<TBitmap>, 11> images_;
  std::unique_ptr<RandomSource> random_;
};

extern TForm1* Form1;
