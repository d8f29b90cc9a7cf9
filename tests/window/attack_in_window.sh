#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The game in a real X window on a private Xvfb, under what other programs and the player do to it:
#
#   attack_in_window.sh RUDO ASSETS remap        under openbox, another program unmaps and maps the game's
#                                                window 1000 times: the game goes on and ends with Esc
#   attack_in_window.sh RUDO ASSETS box-flood    under openbox, a missing cue with the sound on, game after
#                                                game: 500 error boxes closed with Return, the game goes on
#   attack_in_window.sh RUDO ASSETS scale        ORVEX_SCALE=2: the 1000 x 1100 window shows the picture
#                                                without a GL driver loaded, also under an address-space
#                                                limit of 1 GB (not in a sanitizer build, whose shadow
#                                                memory needs terabytes of it)
#
# Each flood is a fixed count, within a deadline.
set -u
rudo=$(realpath -e "$1" 2>/dev/null) || { echo "FAIL: no game program at $1"; exit 1; }
assets=$(realpath -e "$2" 2>/dev/null) || { echo "FAIL: no assets folder at $2"; exit 1; }
mode=${3:-remap}

# The floods' own limit, in seconds, beside window_session.sh's WAIT: a working game never reaches it.
readonly FLOOD_WAIT=400
readonly REMAP_PAIRS=1000 BOXES=500

# shellcheck source=../support/window_session.sh
source "$(dirname "$(realpath "$0")")/../support/window_session.sh"
# shellcheck source=../support/error_box.sh
source "$(dirname "$(realpath "$0")")/../support/error_box.sh"
start_x_session 1280x1200x24
[ -x "$checker" ] || fail "no checker (ORVEX_SCREEN)"

game_running() {
  kill -0 "$game_pid" 2>/dev/null && return 0
  local code=0
  wait "$game_pid" || code=$?
  game_pid=
  last=
  fail "the game ended with exit code $code"
}
# The frame lines of the picture are drawn at scale $1 in the game window, wherever it is.
frame_drawn_at_scale() { shows --window "$win" --scale "$1" all-yellow:frame_top all-yellow:frame_bottom; }
# The game's window found (its process's own; the test fails once the game has ended), at (0,0) and showing
# its frame lines at scale $1 there. It is searched again each time: a window found while the game starts may
# go again.
placed_at_scale() {
  find_window
  moved_to_corner || return 1
  shows_now --window "$win" --scale "$1" all-yellow:frame_top all-yellow:frame_bottom
}
no_game_window() {
  last="a window named Orvex is still on the display"
  # a search that an X error broke (a window going meanwhile) says nothing of it: asked again
  [ -z "$(xdotool search --name '^Orvex$' 2>"$work/search.log")" ] && [ ! -s "$work/search.log" ]
}
game_has_focus() {
  last="the keyboard is with window $(xdotool getwindowfocus 2>/dev/null), not the game's $win"
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$win" ]
}
# Without a window manager the window opens with its top above the screen: it is moved wholly on screen.
moved_to_corner() {
  xwininfo -id "$win" 2>/dev/null | grep -q "Absolute upper-left Y:  0$" && return 0
  xdotool windowmove "$win" 0 0 2>/dev/null
  last="the window is not at (0,0)"
  return 1
}

remap() {
  start_openbox
  start_game "$assets"
  find_window
  frame_drawn_at_scale 1 || fail "the window shows no frame lines"
  # One pair to each xdotool, as a script of another program would do it; openbox frames the window anew at
  # every map and destroys the frame at every unmap.
  local done=0 end=$(($(date +%s%N) + FLOOD_WAIT * 1000000000))
  while [ "$done" -lt "$REMAP_PAIRS" ]; do
    [ "$(date +%s%N)" -ge "$end" ] && fail "only $done of $REMAP_PAIRS unmaps and maps in $FLOOD_WAIT s"
    xdotool windowunmap "$win" windowmap "$win" 2>/dev/null
    done=$((done + 1))
    kill -0 "$game_pid" 2>/dev/null || { echo "  after $done pairs"; game_running; }
  done
  ok "the window was unmapped and mapped $done times and the game runs"
  xdotool windowmap "$win" 2>/dev/null
  frame_drawn_at_scale 1 || fail "the window shows no frame lines after the flood"
  ok "the window shows the game again"
  quit_with_escape
  grep -q "X Error" "$work/err" && fail "an X error was written to stderr"
  ok "nothing on stderr about X errors"
}

box_flood() {
  start_openbox
  mkdir "$work/folder"
  cp "$assets"/*.bmp "$assets/rudo00.wav" "$assets/rudo01.wav" "$work/folder/"
  start_game "$work/folder"
  find_window
  frame_drawn_at_scale 1 || fail "the window shows no frame lines"
  # The sound on, the fastest ticks: the free fall's verdict plays the missing cue, whose error opens the box.
  key s
  xdotool key --window "$win" --repeat 60 --delay 1 Next 2>>"$work/xdotool.log" || fail "xdotool could not send Page Down"
  local n
  box=
  for ((n = 1; n <= BOXES; n++)); do
    key space
    [ -n "$box" ] || find_box "$FLOOD_WAIT"
    poll "$FLOOD_WAIT" "box $n did not come" box_up
    xdotool key Return 2>/dev/null || true  # as the keyboard sends it, to whichever window has the focus
    poll "$WAIT" "box $n did not close on Return" box_down
    # Space goes to the game as a player's does, once the window manager has given the game window the
    # keyboard back: sent while the box still held it, it was once not answered (1 game in 200, busy cores).
    poll "$WAIT" "after box $n the game window did not get the keyboard back" game_has_focus
    # The verdict goes on once its box is closed and asks for Space last: the next Space is sent once it asks
    # (on a busy machine a Space sent at once was once not answered, 1 game in 500).
    see yellow:press_space_line || fail "after box $n the game does not ask for Space"
  done
  ok "$BOXES boxes came one after another and closed, and the game runs"
  quit_with_escape
  grep -q "X Error" "$work/err" && fail "an X error was written to stderr"
  [ "$(grep -c "Couldn't open .*/rudo02.wav\.$" "$work/err")" -eq "$BOXES" ] || fail "stderr holds not $BOXES messages"
  ok "stderr holds the $BOXES messages and no X error"
}
# The box is hidden between boxes, not destroyed (error_box.sh finds it).
box_up() { game_running && last="box $n not on screen" && box_on_screen; }
box_down() { game_running && last="box $n still on screen" && ! box_on_screen; }

scale() {
  export ORVEX_SCALE=2
  start_game "$assets"
  poll "$WAIT" "the window is not at (0,0) showing its frame lines at scale 2" placed_at_scale 2
  local gl
  gl=$(grep -E 'libGL|libEGL|_dri\.so|libgallium' "/proc/$game_pid/maps" | awk '{print $6}' | sort -u | tr '\n' ' ')
  [ -z "$gl" ] || fail "the scaled window loaded a GL driver: $gl"
  ok "ORVEX_SCALE=2: the window shows the picture at scale 2 with no GL driver loaded"
  quit_with_escape
  if ldd "$rudo" | grep -q libasan; then
    echo "note: a sanitizer build: the run under an address-space limit is left out"
    return
  fi
  # The first game's window goes when the X server has closed its connection, which may be a moment after the
  # game ended: until then a search for the next game's window could find it.
  poll "$WAIT" "the first game's window is still on the display" no_game_window
  (ulimit -v 1048576 && cd "$assets" && exec "$rudo") 2>"$work/err" &
  game_pid=$!
  poll "$WAIT" "under a 1 GB address-space limit the window is not at (0,0) showing its frame lines at scale 2" \
    placed_at_scale 2
  ok "under a 1 GB address-space limit the scaled window shows the picture"
  quit_with_escape
}

# A case that stops before its end (a shell error in it) must not pass.
ended=no
case $mode in
  remap) remap && ended=yes ;;
  box-flood) box_flood && ended=yes ;;
  scale) scale && ended=yes ;;
  *) fail "unknown case $mode (remap, box-flood or scale)" ;;
esac
[ "$ended" = yes ] || { last=; fail "the case $mode stopped before its end"; }
echo "all checks of \"$mode\" passed in $((($(date +%s%N) - started_ns) / 1000000)) ms"
