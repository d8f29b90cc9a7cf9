# The sources of orvex_tests, the unit tests of the game and of the windowing layer on an off-screen canvas,
# which need no display: the desktop build's and the Windows build's (tests/unit/wine.cmake) one list.
set(orvex_unit_test_sources
  platform/drawing/CanvasTest.cpp
  platform/drawing/TextRendererTest.cpp
  platform/drawing/TextPanelTest.cpp
  platform/drawing/BitmapTest.cpp
  platform/app/TimerTest.cpp
  platform/sound/MediaPlayerTest.cpp
  platform/app/ApplicationTest.cpp
  platform/base/RandomTest.cpp
  platform/window/ExposedAreaTest.cpp
  platform/window/ViewScaleTest.cpp
  platform/window/FullscreenSwitchTest.cpp
  platform/controls/GamepadKeysTest.cpp
  platform/window/ErrorBoxTest.cpp
  platform/window/ErrorBoxLayoutTest.cpp
  platform/sound/CueFileCheckTest.cpp
  game/ResetTest.cpp
  game/FlightTickTest.cpp
  game/VerdictTest.cpp
  ui/FormCreateTest.cpp
  ui/DrawingElementsTest.cpp
  ui/FormPaintTest.cpp
  input/KeyboardTest.cpp
  input/MouseTest.cpp
  input/PlayTest.cpp
)
# The unit tests that only a POSIX system can mean, left out of the Windows build:
#   CueFileTest.cpp  the cue file's reader among symbolic links, named pipes, /dev and /proc files, a file cut
#                    short by truncate() and a path past PATH_MAX made with openat(); Windows's reader
#                    (platform/sound/CueFileWindows.cpp) opens plain disk files only, by a path of its own length
set(orvex_unit_test_sources_posix platform/sound/CueFileTest.cpp)
