// Start-up of the window: the start directory, the eleven pictures, the canvas font, the first reset.
#include <filesystem>
#include <system_error>

#include "ui/Qorpas.h"

void TForm1::FormCreate(TObject* /*Sender*/) {
  std::error_code ec;
  State.StartDir = std::filesystem::current_path(ec).string();
  for (std::size_t i = 0; i < kImageFiles.size(); ++i) {
    images_[i] = std::make_unique<TBitmap>();
    State.*kImageFiles[i].variable = images_[i].get();
    images_[i]->LoadFromFile(kImageFiles[i].fileName);
  }
  Canvas.Font.Size = 10;
  Canvas.Font.Color = clYellow;
  State.Level = 1;
  qor01();
  State.SoundState = "Off";
  State.AwaitingStart = true;
  State.TickInterval = 60;
}
