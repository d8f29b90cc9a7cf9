// A whole screen judged as a person sees it when it shows the picture centred at a whole-number scale on
// black bars (fullscreen).
#pragma once

#include <string>

#include "support/PictureFile.h"

// Where a screen of width x height shows the 500 x 550 picture when it fills it as far as a whole-number
// scale allows, centred: its top-left corner and the scale (at least 1).
struct CentredPlacement {
  int x = 0;
  int y = 0;
  int scale = 1;
};
CentredPlacement CentredOn(int width, int height);

// The pixels of the screen that are not what a picture shown at `p` makes of them: any pixel of the bars that
// is not black, and any pixel of a scale x scale square that is not the colour of the square's top-left
// pixel. Returns how many; `seen` says so for a person ("0 pixels ..." when there are none).
int ScaledPictureFaults(const Image& screen, const CentredPlacement& p, std::string& seen);
