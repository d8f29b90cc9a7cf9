# Reading the game's window back from an X screen and driving it with real X events (sourced by tests/window/*.sh
# through window_session.sh, by scripts/screenshots.sh and by tests/install/install_and_launch.sh).
#
# Needs: ORVEX_SCREEN (the checker, tests/screen/orvex_screen: every region and pixel rule is its screen map's
# and its checks'), a function fail MESSAGE that ends the script (for the waits that give up), WAIT (the limit
# of a wait, in seconds), FALL_WAIT (the limit of a rest point of a played script; default WAIT), work (a
# scratch folder: the last picture read and the X tools' logs go there), AREA_X and AREA_Y (where the 500 x 550
# drawing area is put on the screen), game_pid (the game's process, for the window's search), and ok MESSAGE
# (play_script says with it what was played); POLL_SLEEP (default 0.1 s) is the pause between two tries of a
# shell wait, SEE_WAIT (default WAIT) the limit of see.
# Exports: checker (the checker's path), win (the game window's id), last (what a check saw last, for fail),
# and $work/area.png, the last picture of the drawing area that see found wrong or shot took.
#
# Waits, each against a deadline, never for a fixed time:
#   within SECONDS CHECK...          runs CHECK until it holds; returns 1 once SECONDS have passed
#   poll SECONDS WHAT CHECK...       the same, and fail "WHAT (waited SECONDS s)" at the deadline
#   retry SECONDS WHAT COMMAND...    a single X query that can fail (BadWindow, a slow server) asked again;
#                                    fail "WHAT (tried for SECONDS s)" at the deadline
#   wait_until SECONDS WHAT CHECK... the screen checks (orvex_screen's words) waited for on the game window;
#                                    fail "WHAT (waited SECONDS s)" with what was seen
# The checker:
#   see CHECK...                     waits until the checks hold on the game window; returns 1 with last set
#   holds_now CHECK...               the same on one reading of the window, without waiting
#   shot                             the drawing area read into $work/area.png (retried until WAIT)
#   play_script SCRIPT               plays a script (tests/screen/scripts/) in the window, which must show the
#                                    off-screen game's picture at every rest point; fails saying where not
# The game window: find_window (sets win); where no window manager places it, window_at X Y, move_window X Y,
#   shown_at_start, find_and_place_window (found, shown at the game's own place (240,-5), then moved to
#   AREA_X AREA_Y with its frame lines drawn)
# Driving it: send_keys KEY... (xdotool's status), key KEY... (fail when it cannot), click X Y (drawing area),
#   click_screen X Y (screen)
# shellcheck shell=bash

last=${last-}
win=${win-}
work=${work-}
game_pid=${game_pid-}

checker=${ORVEX_SCREEN:-}

within() {
  local seconds=$1
  shift
  local end=$(($(date +%s%N) + seconds * 1000000000))
  while :; do
    "$@" && return 0
    [ "$(date +%s%N)" -ge "$end" ] && return 1
    sleep "${POLL_SLEEP:-0.1}"
  done
}
poll() {
  local seconds=$1 what=$2
  shift 2
  within "$seconds" "$@" || fail "$what (waited $seconds s)"
}
retry() {
  local seconds=$1 what=$2
  shift 2
  within "$seconds" "$@" || fail "$what (tried for $seconds s)"
}

# The checker's words on the window: each said on failure in last, the picture kept in $work/area.png.
see() {
  [ -x "$checker" ] || fail "ORVEX_SCREEN names no checker program (tests/screen/orvex_screen)"
  "$checker" wait --window "$win" --timeout "${SEE_WAIT:-$WAIT}" --keep "$work/area.png" "$@" >"$work/seen" 2>&1 &&
    return 0
  last=$(grep -v '^the last picture read' "$work/seen" | tr '\n' ' ')
  return 1
}
holds_now() { SEE_WAIT=0 see "$@"; }
wait_until() {
  local seconds=$1 what=$2
  shift 2
  SEE_WAIT=$seconds see "$@" || fail "$what (waited $seconds s)"
}
shoot_window() { "$checker" shoot "$work/area.png" --window "$win" >"$work/seen" 2>&1; }
shot() {
  last=
  retry "$WAIT" "the checker could not read the window: $(cat "$work/seen" 2>/dev/null)" shoot_window
}
play_script() {
  [ -x "$checker" ] || fail "ORVEX_SCREEN names no checker program (tests/screen/orvex_screen)"
  "$checker" play "$1" --window "$win" --timeout "${FALL_WAIT:-$WAIT}" --keep "$work" >"$work/played" 2>&1 || {
    last=$(tr '\n' ' ' <"$work/played")
    [ -s "$work/screen.png" ] && cp "$work/screen.png" "$work/area.png"
    fail "the window did not play $(basename "$1") as the off-screen game does"
  }
  ok "$(cat "$work/played")"
}

# Waits until a window named Orvex exists and keeps its id in $win. One search walks the whole window tree
# and fails (BadWindow) when a window goes away meanwhile, so it is made again until the deadline.
find_window() {
  poll "$WAIT" "no window named Orvex appeared" orvex_window_exists
}
orvex_window_exists() {
  if ! kill -0 "$game_pid" 2>/dev/null; then
    local code=0
    wait "$game_pid" || code=$?
    last=
    fail "the game ended with exit code $code without opening its window"
  fi
  # The window of this game's process only: the window of a game that has just ended may still be on the
  # display for a moment, with an id the next game's window can never take over.
  win=$(xdotool search --all --pid "$game_pid" --name '^Orvex$' 2>>"$work/xdotool.log" | head -n 1)
  last="no window named Orvex on the display yet"
  [ -n "$win" ]
}
# Finds the game window, waits until it is shown where the game puts it, (240,-5), then moves it wholly on
# screen (there is no window manager) and waits until the frame lines are shown there.
find_and_place_window() {
  find_window
  poll "$WAIT" "the window is not shown at (240,-5) with its frame lines" shown_at_start
  move_window "$AREA_X" "$AREA_Y"
  wait_until "$WAIT" "the frame lines at rows 20 and 540 are not drawn after the move" \
    all-yellow:frame_top all-yellow:frame_bottom
}
# Moves the window's drawing area to X Y and waits until it is there. Asking again is harmless: the place is
# the same each time.
move_window() {
  poll "$WAIT" "the window did not move to ($1,$2)" moved_to "$1" "$2"
}
moved_to() {
  window_at "$1" "$2" && return 0
  xdotool windowmove "$win" "$1" "$2" 2>>"$work/xdotool.log"
  return 1
}
window_at() {  # the window's drawing area is 500 x 550 at ($1,$2)
  local geometry
  geometry=$(xwininfo -id "$win" 2>/dev/null)
  last=$(echo "$geometry" | grep -E 'Absolute upper-left|Width|Height' | tr -s ' \n' ' ')
  echo "$geometry" | grep -q "Absolute upper-left X:  $1$" &&
    echo "$geometry" | grep -q "Absolute upper-left Y:  $2$" &&
    echo "$geometry" | grep -q "Width: 500$" && echo "$geometry" | grep -q "Height: 550$"
}
# The game places its window after showing it and paints it after that: once the frame lines are on screen at the
# start place, the window can be moved without the game moving it back. Its top rows are off screen there, so
# the screen is read from row 0 (the map's start_frame_* regions).
shown_at_start() {
  window_at 240 -5 || return 1
  local place=$last
  "$checker" wait --at 240,0 --timeout 0 all-yellow:start_frame_top all-yellow:start_frame_bottom \
    >"$work/seen" 2>&1 && return 0
  last="$place; $(tr '\n' ' ' <"$work/seen")"
  return 1
}

# xdotool sends a key to the window that has the keyboard through XTest, and to any other window as an event of
# its own. When the keyboard leaves the window between a press and its release (a key that ends the game), the
# press went through XTest and the release does not: the key stays held in the X server, whose auto-repeat then
# reaches the next window to take the keyboard, and the next game ends by itself. So the keys are released
# through XTest after each send (the X server drops the release of a key that is not held).
send_keys() {
  local status=0
  xdotool key --window "$win" "$@" 2>>"$work/xdotool.log" || status=$?
  xdotool keyup "$@" 2>>"$work/xdotool.log" || status=$?
  return "$status"
}
key() { send_keys "$@" || fail "xdotool could not send $*"; }
click() {  # a left click at a drawing-area position
  xdotool mousemove --sync $((AREA_X + $1)) $((AREA_Y + $2)) click 1 2>>"$work/xdotool.log" ||
    fail "xdotool could not click at ($1,$2)"
}
click_screen() {  # a left click at a screen position
  xdotool mousemove --sync "$1" "$2" click 1 2>>"$work/xdotool.log" || fail "xdotool could not click at ($1,$2)"
}
