// What a test can tell of a message box from its picture alone: its text drawn (dark pixels right of the
// icon, above the button row) and the error icon (red pixels in its top-left corner).
#pragma once

#include "support/PictureFile.h"

// The layout a box's picture is read with: the icon in a square of `icon` pixels at the top-left, the text
// right of it, the button in the bottom `buttons` rows.
struct BoxLayout {
  int icon = 56;
  int buttons = 50;
  int top = 0;  // rows of margin above the text
};
// The game's own error box (SDL's on X11): its icon 12 + 32 + 12 pixels wide, a margin of 8 above the text,
// the button in the bottom 48 rows.
constexpr BoxLayout kGameErrorBox{56, 48, 8};

// The pixels right of the icon and above the buttons darker than mid grey (luma below 128).
int DarkPixelsRightOfIcon(const Image& box, const BoxLayout& layout = {});
// The pixels of the icon's square that are clearly red (red above 60 %, green and blue below 35 %).
int RedPixelsOfIcon(const Image& box, const BoxLayout& layout = {});
