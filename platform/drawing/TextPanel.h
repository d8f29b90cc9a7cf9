// A panel of text drawn over a picture, beyond the game's own drawing (the best landings that F2 shows).
#pragma once

#include <string>
#include <vector>

#include "platform/drawing/Framebuffer.h"

class TextRenderer;

// Where the panel stands on the drawing area.
inline constexpr PictureRect kTextPanelArea{40, 40, 460, 480};

// Draws the panel on the picture: a black box framed in yellow, and the rows in yellow, one row a line from
// the top, each row's cells in columns as wide as their widest cell (a row of one cell spans them all); rows
// past the bottom are left out.
void DrawTextPanel(Framebuffer& picture, TextRenderer& text,
                   const std::vector<std::vector<std::string>>& rows);
