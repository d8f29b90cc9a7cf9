#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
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
# shellcheck source=../support/window_session.sh
source "$(dirname "$(realpath "$0")")/../support/window_session.sh"
# shellcheck source=../support/error_box.sh
source "$(dirname "$(realpath "$0")")/../support/error_box.sh"
readonly SCREEN_W=1280 SCREEN_H=1200
start_x_session "${SCREEN_W}x${SCREEN_H}x24"
[ -x "$checker" ] || fail "no checker (ORVEX_SCREEN)"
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
click_at() {  # a left click at a screen position
  xdotool mousemove --sync "$1" "$2" click 1 2>>"$work/xdotool.log" || fail "xdotool could not click at ($1,$2)"
}
# A region's middle on the screen, where AREA (the checker's --at X,Y --scale N or --centred) shows it.
point_of() {  # REGION AREA...
  "$checker" point "$@" || fail "the checker has no point for $*"
}
# The drawing area where AREA shows it now, into $work/NAME.png.
keep_as() {  # NAME AREA...
  local name=$1
  shift
  "$checker" shoot "$work/$name.png" "$@" --timeout "$WAIT" >"$work/shoot" 2>&1 ||
    fail "the screen could not be read: $(cat "$work/shoot")"
}
# The frame lines drawn where AREA shows the drawing area: within WAIT, or now.
frame_lines() { shows "$@" all-yellow:frame_top all-yellow:frame_bottom; }
frame_lines_now() { shows_now "$@" all-yellow:frame_top all-yellow:frame_bottom; }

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
    last="openbox ($state) has not taken the window yet (no _NET_FRAME_EXTENTS); $last,"
    last+=" $(xwininfo -id "$win" 2>/dev/null | sed -n 's/^ *Map State: //p'); openbox said:"
    last+=" $(tail -n 3 "$work/openbox.log" | tr '\n' ' ')"
    return 1
  }
  frame_lines_now --window "$win" --scale "$1" || { last="at $now: $last"; return 1; }
  [ "$(geometry)" = "$now" ] || { last="the window moved from $now while its frame lines were read"; return 1; }
  local before=$place
  place=$now
  last="the frame lines are drawn at $now, first seen there now"
  [ "$before" = "$now" ]
}

fullscreen() {
  start_and_find 1
  keep_as title --window "$win"
  seen_now bitmap:title_picture=qor10.bmp || fail "the title picture is not where the map has it in the window"
  ok "the title screen is in a 500 x 550 window at $place (x y w h)"

  key F11
  poll "$WAIT" "F11 did not make the window cover the screen" window_is 0 0 "$SCREEN_W" "$SCREEN_H"
  shows --centred "picture=$work/title.png" ||
    fail "the screen does not show the title screen at scale 2 on black bars"
  ok "F11: the window covers the screen and shows the title screen at scale 2, centred on black bars"

  # On the top bar where a click would hit the sound box if the bars were left out of the mapping (the sound
  # box's middle taken from 500 x 550 to the screen's size), and on the left bar: nothing. The key 2, sent
  # after, shows when they were handled.
  local x y
  read -r x y <<<"$(point_of sound_box_inside)"
  click_at $((x * SCREEN_W / 500)) $((y * SCREEN_H / 550))
  click_at 10 $((SCREEN_H / 2))
  key 2
  shows --centred yellow:mark_level2 no-yellow:mark_level1 ||
    fail "2 did not move the level mark to level 2 in fullscreen"
  shows_now --centred yellow:sound_word "same:sound_word=$work/title.png" ||
    fail "a click on a bar changed the sound word"
  read -r x y <<<"$(point_of sound_box_inside --centred)"
  click_at "$x" "$y"
  shows --centred yellow:sound_word "differs:sound_word=$work/title.png" ||
    fail "a click inside the sound box did not toggle the word in fullscreen"
  keep_as sound-on --centred
  ok "clicks on the bars do nothing; a click inside the sound box at scale 2 toggles the word"

  key F11
  # shellcheck disable=SC2086  # the place is X Y W H
  poll "$WAIT" "F11 again did not bring the window back to 500 x 550 at its place" window_is $place
  frame_lines --window "$win" || fail "the window shows no frame lines after leaving fullscreen"
  seen_now yellow:sound_word "same:sound_word=$work/sound-on.png" ||
    fail "the window does not show the toggled sound word after leaving fullscreen"
  seen_now yellow:mark_level2 no-yellow:mark_level1 ||
    fail "the window does not show the mark at level 2 after leaving fullscreen"
  ok "F11 again: 500 x 550 at $place, showing the game as it was"

  key alt+Return
  poll "$WAIT" "Alt+Enter did not make the window cover the screen" window_is 0 0 "$SCREEN_W" "$SCREEN_H"
  shows --centred yellow:sound_word "same:sound_word=$work/sound-on.png" ||
    fail "the screen does not show the game at scale 2 after Alt+Enter"
  key alt+Return
  # shellcheck disable=SC2086  # the place is X Y W H
  poll "$WAIT" "Alt+Enter again did not bring the window back to its place" window_is $place
  frame_lines --window "$win" || fail "the window shows no frame lines after Alt+Enter"
  ok "Alt+Enter switches to fullscreen and back just as F11 does"

  quit_with_escape
  [ -s "$work/err" ] && { last=; fail "the game wrote to stderr"; }
  ok "nothing on stderr"
}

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
    poll "$WAIT" "after $presses presses of F11 through the keyboard the window is at rest neither as fullscreen \
nor at its place as a window" at_rest_in "$AS_FULLSCREEN" "windowed=$place no"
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
    frame_lines --centred || fail "$when the screen does not show the picture at scale 2 on black bars"
  else
    poll "$WAIT" "$when the window is not back at its place as a window" at_rest_in "windowed=$place no"
    frame_lines --window "$win" || fail "$when the window shows no frame lines at its place"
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
  seen_now --scale 2 bitmap:title_picture=qor10.bmp || fail "the title picture is not where the map has it at scale 2"
  seen_now --scale 2 bitmap:ship_start=qor0.bmp || fail "the ship is not at its start at scale 2"
  keep_as title --window "$win" --scale 2
  ok "ORVEX_SCALE=2: a 1000 x 1100 window at $place showing the title screen at scale 2"
  local x y
  read -r x y <<<"$(point_of sound_box_inside --at "$place_x,$place_y" --scale 2)"
  click_at "$x" "$y"
  shows --window "$win" --scale 2 yellow:sound_word "differs:sound_word=$work/title.png" ||
    fail "a click inside the sound box at scale 2 did not toggle the word"
  ok "a click inside the sound box at scale 2 toggles the word"
  quit_with_escape
  [ -s "$work/err" ] && { last=; fail "the game wrote to stderr"; }
  ok "nothing on stderr"
}

# A case that stops before its end (a shell error in it) must not pass.
ended=no
case $mode in
  fullscreen) fullscreen && ended=yes ;;
  fullscreen-flood) fullscreen_flood && ended=yes ;;
  scale) scale && ended=yes ;;
  *) fail "unknown case $mode (fullscreen, fullscreen-flood or scale)" ;;
esac
[ "$ended" = yes ] || { last=; fail "the case $mode stopped before its end"; }
echo "all window checks of \"$mode\" passed in $((($(date +%s%N) - started_ns) / 1000000)) ms"
