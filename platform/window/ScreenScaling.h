// Who scales the picture up on a screen of high density: the window, or the page around it
// (platform-internal).
#pragma once

// True where the window grows by the screen's whole scale (or ORVEX_SCALE) and asks for the screen's own
// pixels; false in a page, whose canvas holds the picture pixel for pixel and which scales it itself. The
// build picks its file: ScreenScalingDesktop.cpp or ScreenScalingBrowser.cpp.
bool WindowScalesWithScreen();
