#!/usr/bin/env bash
# The window's options in a real X window, under a window manager on a private Xvfb of 1280 x 1200:
#
#   options_in_window.sh RUDO ASSETS fullscreen   F11: the whole screen shows the picture at scale 2 on black
#                                                 bars, a click on a bar does nothing and one on the sound box
#                                                 toggles the word; F11 again: 500 x 550 at its place; the
#                                                 same with Alt+Enter; Esc
#   options_in_window.sh RUDO ASSETS fullscreen-flood
#                                                 F11 pressed 101, 200 and 499 times 3 ms apart as key
#                                                 events of the window's own (ORVEX_PRESS_KEYS names the
#                                                 program that sends them): the window comes to rest in the
#                                                 state the count gives; then 100, 101 and 500 times through
#                                                 the keyboard (xdotool): at rest as one or the other; after
#                                                 each, F11 switches it to the other state and back; Esc
#   options_in_window.sh RUDO ASSETS scale        ORVEX_SCALE=2: a 1000 x 1100 window showing the picture at
#                                                 scale 2, a click on the sound box toggles the word; Esc
set -u
rudo=$(realpath -e "$1" 2>/dev/null) || { echo "FAIL: no game program at $1"; exit 1; }
assets=$(realpath -e "$2" 2>/dev/null) || { echo "FAIL: no assets folder at $2"; exit 1; }
mode=${3:-}

source "$(dirname "$(realpath "$0")")/../support/window_session.sh"
readonly SCREEN_W=1280 SCREEN_H=1200
# At scale 2 the 1000 x 1100 picture leaves bars of 140 left and right and of 50 above and below.
readonly BAR_X=140 BAR_Y=50
start_x_session "${SCREEN_W}x${SCREEN_H}x24"
# Without a window manager no X window can be made fullscreen: openbox manages the windows here.
start_openbox

# The window's drawing area as xwininfo sees it: "X Y W H".
geometry() {
  xwininfo -id "$win" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
window_is() {  # X Y W H
  local now
  now=$(geometry)
  last="the drawing area is at $now (x y w h), not at $*"
  [ "$now" = "$*" ]
}
# A screenshot of the picture, at its own size, wherever and at whatever scale it is shown: the part of the
# screen at X Y of W x H, taken back to 500 x 550 by keeping one pixel of each SCALE x SCALE square. A part
# off screen (a window above the top) is black: -extent keeps it in place, where -crop would cut it away.
shot_scaled() {  # X Y SCALE
  shoot_root "$work/root.png"
  local x=$1 y=$2
  [ "$x" -ge 0 ] && x=+$x
  [ "$y" -ge 0 ] && y=+$y
  convert "$work/root.png" -background black -extent "$((500 * $3))x$((550 * $3))$x$y" +repage \
    -sample "500x550!" "$work/area.png"
}
# True when the whole screen is the picture PICTURE at scale 2 on black bars.
screen_is_scaled() {
  convert "$1" -sample 200% -background black -gravity center -extent "${SCREEN_W}x$SCREEN_H" "$work/expected.png"
  local differing
  differing=$(compare -metric AE "$work/root.png" "$work/expected.png" null: 2>&1)
  last="$differing pixels of the screen differ from the picture at scale 2 on black bars"
  [ "$differing" = 0 ]
}
fullscreen_shows() {  # PICTURE: the screen is that picture, scaled
  shot_scaled "$BAR_X" "$BAR_Y" 2 && screen_is_scaled "$1"
}
frame_drawn_at() {  # X Y SCALE
  shot_scaled "$@" && frame_drawn
}

# Starts the game, finds its window and waits until it shows its frame lines at scale $1 where the window
# manager has put it; sets place.
start_and_find() {
  start_game "$assets"
  find_window
  place=
  poll "$WAIT" "the window is not $((500 * $1)) x $((550 * $1)) with its frame lines, managed and at rest" \
    settled_at_scale "$1"
  read -r place_x place_y _ _ <<<"$place"
}
# The window is managed by openbox (which may still move it: it places a new window, then takes the game's
# own place for it), of the size of scale $1, and shows its frame lines at the same place on two checks in a
# row; sets place.
settled_at_scale() {
  local now x y w h
  now=$(geometry)
  last="the drawing area is at $now (x y w h)"
  read -r x y w h <<<"$now"
  [ "$w $h" = "$((500 * $1)) $((550 * $1))" ] || return 1
  xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | grep -q " = " || {
    local state=running
    kill -0 "$wm_pid" 2>/dev/null || state=ended
    last="openbox ($state) has not taken the window yet (no _NET_FRAME_EXTENTS); $last,"\
" $(xwininfo -id "$win" 2>/dev/null | sed -n 's/^ *Map State: //p'); openbox said:"\
" $(tail -n 3 "$work/openbox.log" | tr '\n' ' ')"
    return 1
  }
  frame_drawn_at "$x" "$y" "$1" || { last="at $now: $last"; return 1; }
  [ "$(geometry)" = "$now" ] || { last="the window moved from $now while its frame lines were read"; return 1; }
  local before=$place
  place=$now
  last="the frame lines are drawn at $now, first seen there now"
  [ "$before" = "$now" ]
}

fullscreen() {
  start_and_find 1
  shot_scaled "$place_x" "$place_y" 1
  cp "$work/area.png" "$work/title.png"
  shows_picture 80 170 "$assets/qor10.bmp" || fail "the title picture is not at (80,170) in the window"
  local sound_off
  sound_off=$(signature $SOUND_WORD)
  ok "the title screen is in a 500 x 550 window at $place (x y w h)"

  key F11
  poll "$WAIT" "F11 did not make the window cover the screen" window_is 0 0 "$SCREEN_W" "$SCREEN_H"
  poll "$WAIT" "the screen does not show the title screen at scale 2 on black bars" fullscreen_shows "$work/title.png"
  ok "F11: the window covers the screen and shows the title screen at scale 2, centred on black bars"

  # On the top bar where a click would hit the sound box if the bars were left out of the mapping
  # (973 * 500 / 1280 = 380, 22 * 550 / 1200 = 10): nothing. The key 2, sent after, shows when it was handled.
  click_screen 973 22
  click_screen 10 600
  key 2
  wait_until_scaled "2 did not move the level mark to level 2 in fullscreen" mark_at_level 2
  sound_word_is "$sound_off" || fail "a click on a bar changed the sound word"
  click_screen $((BAR_X + 2 * 380)) $((BAR_Y + 2 * 10))
  wait_until_scaled "a click inside the sound box did not toggle the word in fullscreen" sound_word_is_not "$sound_off"
  local sound_on
  sound_on=$(signature $SOUND_WORD)
  ok "clicks on the bars do nothing; a click inside the sound box at scale 2 toggles the word"

  key F11
  poll "$WAIT" "F11 again did not bring the window back to 500 x 550 at its place" window_is $place
  poll "$WAIT" "the window shows no frame lines after leaving fullscreen" frame_drawn_at "$place_x" "$place_y" 1
  sound_word_is "$sound_on" || fail "the window does not show the toggled sound word after leaving fullscreen"
  mark_at_level 2 || fail "the window does not show the mark at level 2 after leaving fullscreen"
  ok "F11 again: 500 x 550 at $place, showing the game as it was"

  key alt+Return
  poll "$WAIT" "Alt+Enter did not make the window cover the screen" window_is 0 0 "$SCREEN_W" "$SCREEN_H"
  wait_until_scaled "the screen does not show the game at scale 2 after Alt+Enter" sound_word_is "$sound_on"
  key alt+Return
  poll "$WAIT" "Alt+Enter again did not bring the window back to its place" window_is $place
  poll "$WAIT" "the window shows no frame lines after Alt+Enter" frame_drawn_at "$place_x" "$place_y" 1
  ok "Alt+Enter switches to fullscreen and back just as F11 does"

  quit_with_escape
  [ -s "$work/err" ] && { last=; fail "the game wrote to stderr"; }
  ok "nothing on stderr"
}
wait_until_scaled() {  # WHAT CHECK...: on a fresh screenshot of the whole screen at scale 2
  local what=$1
  shift
  poll "$WAIT" "$what" scaled_then "$@"
}
scaled_then() { shot_scaled "$BAR_X" "$BAR_Y" 2 && "$@"; }

# F11 as fast as a script sends it: the window manager answers each change long after the next press.
# Whatever the count, the window must come to rest, fullscreen or at its place, and go on switching from there.
fullscreen_flood() {
  [ -x "${ORVEX_PRESS_KEYS:-}" ] || { last=; fail "ORVEX_PRESS_KEYS names no key-pressing program"; }
  start_and_find 1
  ok "the title screen is in a 500 x 550 window at $place (x y w h)"
  local presses said keys state=windowed
  # Key events sent to the window 3 ms apart, each one a press of its own: an odd count changes the state.
  for presses in 101 200 499; do
    said=$("$ORVEX_PRESS_KEYS" "$win" F11 "$presses" 3000 2>&1) || fail "press_keys could not press F11: $said"
    echo "  $said"
    if ((presses % 2)); then
      state=$(other_than "$state")
    fi
    rests_as "$state" "after $presses presses of F11"
    switches_from "$state"
  done
  # The keyboard's own way, through the X server to the focused window, 3 ms apart: a release and the next
  # press within 2 ms of each other are taken by SDL as the key's repeat, which does not toggle, so the
  # count of toggles is not known; the window must still come to rest as one or the other.
  for presses in 100 101 500; do
    keys=$(printf 'F11 %.0s' $(seq "$presses"))
    # shellcheck disable=SC2086  # one word per press
    xdotool key --delay 3 $keys 2>>"$work/xdotool.log" || fail "xdotool could not press F11 $presses times"
    rest_seen=
    poll "$WAIT" "after $presses presses of F11 through the keyboard the window is at rest neither as"\
" fullscreen nor at its place as a window" at_rest_in "$AS_FULLSCREEN" "windowed=$place no"
    state=$rest_state
    rests_as "$state" "after $presses presses of F11 through the keyboard"
    switches_from "$state"
  done
  quit_with_escape
  grep -q "X Error" "$work/err" && fail "an X error was written to stderr"
  ok "nothing on stderr about X errors"
}
# From the window at rest as STATE, F11 twice: to the other state and back.
switches_from() {  # STATE
  key F11
  rests_as "$(other_than "$1")" "after one F11 more"
  key F11
  rests_as "$1" "after one F11 more again"
}
other_than() {  # STATE
  if [ "$1" = fullscreen ]; then echo windowed; else echo fullscreen; fi
}
# The window is at rest as STATE (fullscreen: covering the screen, flagged so by the window manager, showing
# the picture at scale 2; windowed: 500 x 550 at its place, not flagged, showing its frame lines).
rests_as() {  # STATE WHEN
  local state=$1 when=$2
  rest_seen=
  if [ "$state" = fullscreen ]; then
    poll "$WAIT" "$when the window does not cover the screen as fullscreen" at_rest_in "$AS_FULLSCREEN"
    poll "$WAIT" "$when the screen does not show the picture at scale 2" scaled_then frame_drawn
  else
    poll "$WAIT" "$when the window is not back at its place as a window" at_rest_in "windowed=$place no"
    poll "$WAIT" "$when the window shows no frame lines at its place" frame_drawn_at "$place_x" "$place_y" 1
  fi
  ok "$when the window is at rest as $state"
}
# The drawing area and the window manager's fullscreen flag: "X Y W H yes" or "X Y W H no".
reading() {
  local flagged=no
  xprop -id "$win" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN && flagged=yes
  echo "$(geometry) $flagged"
}
# The reading is one of the wanted ones (STATE=READING), the same on two tries of a poll in a row (a window
# still on its way is not at rest); sets rest_state to that STATE.
at_rest_in() {  # STATE=READING...
  local now before=$rest_seen wanted
  now=$(reading)
  rest_seen=$now
  for wanted; do
    if [ "$now" = "${wanted#*=}" ]; then
      last="the drawing area and fullscreen flag are $now (x y w h flag), first seen so now"
      [ "$before" = "$now" ] || return 1
      rest_state=${wanted%%=*}
      return 0
    fi
  done
  last="the drawing area and fullscreen flag are $now (x y w h flag), not as wanted: $*"
  return 1
}
readonly AS_FULLSCREEN="fullscreen=0 0 $SCREEN_W $SCREEN_H yes"
rest_state=
rest_seen=

scale() {
  export ORVEX_SCALE=2
  start_and_find 2
  shows_picture 80 170 "$assets/qor10.bmp" || fail "the title picture is not at (80,170) at scale 2"
  shows_picture 180 30 "$assets/qor0.bmp" || fail "the ship is not at (180,30) at scale 2"
  local sound_off
  sound_off=$(signature $SOUND_WORD)
  ok "ORVEX_SCALE=2: a 1000 x 1100 window at $place showing the title screen at scale 2"
  click_screen $((place_x + 2 * 380)) $((place_y + 2 * 10))
  poll "$WAIT" "a click inside the sound box at scale 2 did not toggle the word" \
    scaled_at_place_then sound_word_is_not "$sound_off"
  ok "a click inside the sound box at scale 2 toggles the word"
  quit_with_escape
  [ -s "$work/err" ] && { last=; fail "the game wrote to stderr"; }
  ok "nothing on stderr"
}
scaled_at_place_then() { shot_scaled "$place_x" "$place_y" 2 && "$@"; }

case $mode in
  fullscreen) fullscreen ;;
  fullscreen-flood) fullscreen_flood ;;
  scale) scale ;;
  *) fail "unknown case $mode (fullscreen, fullscreen-flood or scale)" ;;
esac
echo "all window checks of \"$mode\" passed in $((($(date +%s%N) - started_ns) / 1000000)) ms"
