// The game's state: every variable the handlers share, in the order the game declares them.
#pragma once

#include <cstdint>
#include <string>

class TBitmap;

struct GameState {
  std::uint8_t Outcome = 0;  // 0 undecided, 1 ship lost, 2 ship landed
  std::uint8_t VertDir = 0;  // 1 falling, 3 rising
  std::uint8_t HorzDir = 0;  // 1 right, 2 none, 3 left
  std::uint8_t Level = 0;    // 1 or 2
  bool AwaitingStart = false;
  std::int32_t Score = 0;  // LandingSpeed in hundredths
  std::int32_t ShipY = 0;
  std::int32_t BlastTick = 0;
  std::int32_t ShipX = 0;
  std::int32_t GroundY = 0;
  std::int32_t PadX = 0;
  std::int32_t PadY = 0;
  std::int32_t TickInterval = 0;  // milliseconds
  double VertSpeed = 0;
  double HorzSpeed = 0;
  double StepSum = 0;
  double LandingSpeed = 0;
  std::string ScratchText;
  std::string StartDir;
  std::string SoundState;
  TBitmap* ShipImage = nullptr;
  TBitmap* ThrustImage = nullptr;
  TBitmap* BlastImage1 = nullptr;
  TBitmap* BlastImage2 = nullptr;
  TBitmap* BlastImage3 = nullptr;
  TBitmap* BlastImage4 = nullptr;
  TBitmap* BlastImage5 = nullptr;
  TBitmap* BlastImage6 = nullptr;
  TBitmap* GroundImage = nullptr;
  TBitmap* PadImage = nullptr;
  TBitmap* TitleImage = nullptr;

  bool operator==(const GameState&) const = default;
};
