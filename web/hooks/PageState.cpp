// What the page asks the program about the game, for its touch buttons and its wake lock: the sound switch,
// the thrust level and whether a game is in flight, read from the main window's own state.
#include <emscripten/emscripten.h>

#include "ui/Qorpas.h"

// Bits of the answer: 1 the window has started (the rest are known), 2 the sounds are on, 4 thrust level 2 is
// chosen, 8 a game is undecided (in flight, no verdict yet). 0 before the window has started.
extern "C" EMSCRIPTEN_KEEPALIVE int orvex_page_state() {
  const TForm1* form = Form1;
  if (!form || (form->State.Level != 1 && form->State.Level != 2)) return 0;
  const GameState& s = form->State;
  return 1 | (s.SoundState == "On" ? 2 : 0) | (s.Level == 2 ? 4 : 0) |
         (!s.AwaitingStart && s.Outcome == 0 ? 8 : 0);
}
