// Where a page lays out the picture and its touch buttons, judged: every button large enough for a finger,
// wholly in the window, on no other button and off the picture.
#pragma once

#include <string>
#include <vector>

// The smallest side, in CSS px, of a target a finger is meant to hit (phone guidelines ask for 44 to 48).
constexpr double kSmallestTarget = 44;

// The faults of a layout written as lines "viewport W H", "picture X Y W H" and "button NAME X Y W H" (CSS
// px, X Y the top left corner; one viewport and one picture, any number of buttons; "#" starts a comment):
// each said in a sentence, none when the layout holds. Throws std::invalid_argument for a line that makes no
// sense.
std::vector<std::string> PageLayoutFaults(const std::string& text);
