// TForm1 as the window is stored: its size, place, caption, colours, font, components and event wiring.
#include "ui/Qorpas.h"

#include "platform/app/TApplication.h"

// Null until Application.CreateForm(Form1) has run, so code that dereferences it must come after
// that call.
TForm1* Form1 = nullptr;

// FormCreate uses one index for this table and for images_, so both must keep the same length. A
// row's member pointer picks the GameState variable that receives the non-owning pointer, while
// images_ owns the bitmap.
const std::array<TForm1::ImageFile, 11> TForm1::kImageFiles = {{
    {"qor0.bmp", &GameState::ShipImage},
    {"qor1.bmp", &GameState::ThrustImage},
    {"qor2.bmp", &GameState::BlastImage1},
    {"qor3.bmp", &GameState::BlastImage2},
    {"qor4.bmp", &GameState::BlastImage3},
    {"qor5.bmp", &GameState::BlastImage4},
    {"qor6.bmp", &GameState::BlastImage5},
    {"qor7.bmp", &GameState::BlastImage6},
    {"qor8.bmp", &GameState::GroundImage},
    {"qor9.bmp", &GameState::PadImage},
    {"qor10.bmp", &GameState::TitleImage},
}};

TForm1::TForm1() : TForm1(MachineServices()) {}

TForm1::TForm1(TextRenderer& text, const Clock& clock, std::unique_ptr<SoundDevice> sound,
               std::unique_ptr<RandomSource> random)
    : TForm1(FormServices{text, clock, std::move(sound), std::move(random)}) {}

// The services arrive by value, so moving the sound device and random source out of them takes
// ownership for this form.
TForm1::TForm1(FormServices services)
    : TForm(services.text),
      Timer1(services.clock),
      MediaPlayer1(std::move(services.sound)),
      random_(std::move(services.random)) {
  Caption = "Orvex";
  ClientWidth = 500;
  ClientHeight = 550;
  BorderStyle = TBorderStyle::bsSingle;
  Left = 240;
  Top = -5;
  Color = clBlack;
  Font.Name = "MS Sans Serif";
  Font.Size = 8;  // Height -11 at 96 pixels per inch
  Font.Color = clWindowText;
  Canvas.Font = Font;
  // Reads the form's Color, so it must follow the assignment of clBlack above.
  Canvas.Brush.Color = Color;

  Timer1.SetEnabled(false);
  // Matches the 60 that FormCreate puts in State.TickInterval; the two are stored separately and
  // must be changed together.
  Timer1.SetInterval(60);
  // The handlers capture this, so the form must stay at one address while they are installed.
  Timer1.OnTimer = [this](TObject* Sender) { Timer1Timer(Sender); };
  AddTimer(Timer1);
  MediaPlayer1.Visible = false;

  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnPaint = [this](TObject* Sender) { FormPaint(Sender); };
  // Key is passed on by reference, so a change made in FormKeyDown reaches the caller.
  OnKeyDown = [this](TObject* Sender, std::uint16_t& Key, TShiftState Shift) {
    FormKeyDown(Sender, Key, Shift);
  };
  OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    FormMouseDown(Sender, Button, Shift, X, Y);
  };

  ReportError = [](const std::exception& error) { Application.ShowException(error); };
  EndProgram = [] { Application.Terminate(); };
}
