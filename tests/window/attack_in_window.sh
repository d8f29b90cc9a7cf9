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
#   attack_in_window.sh RUDO ASSETS remap-no-wm  no window manager, the pointer over the game's window: another
#                                                program unmaps and maps it once, reparents it away and back
#                                                once, then 500 times: each time the game takes the keyboard
#                                                back and Page Up typed changes its speed
#   attack_in_window.sh RUDO ASSETS destroy-window  no window manager: another program destroys the game's
#                                                window: the game ends with exit code 1 and says why
#   attack_in_window.sh RUDO ASSETS destroy-box  no window manager: another program destroys the open error
#                                                box: it counts as closed, the verdict goes on, the next
#                                                box is shown and closes with Return
#
# Each flood is a fixed count, within a deadline. ORVEX_DESTROY_WINDOW names the program that destroys a
# window of another program (destroy_window.cpp).
set -u
rudo=$(realpath -e "$1" 2>/dev/null) || { echo "FAIL: no game program at $1"; exit 1; }
assets=$(realpath -e "$2" 2>/dev/null) || { echo "FAIL: no assets folder at $2"; exit 1; }
mode=${3:-remap}
destroyer=${ORVEX_DESTROY_WINDOW:-}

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
    # Return as the keyboard sends it, to whichever window has the focus, once the window manager has given
    # the box the keyboard: sent before, it went to the game window (1 flood in about 10, busy cores).
    poll "$WAIT" "box $n did not get the keyboard" box_has_focus
    xdotool key Return 2>/dev/null || true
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
box_has_focus() {
  last="the keyboard is with window $(xdotool getwindowfocus 2>/dev/null), not box $n's $((box))"
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$((box))" ]
}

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

# Page Up typed as the keyboard sends it, to whichever window has the focus, reaches the game: the speed shown
# changes.
page_up_reaches_game() {
  poll "$WAIT" "the game window did not take the keyboard back $1" game_has_focus
  keep_picture speed
  xdotool key Prior 2>>"$work/xdotool.log" || fail "xdotool could not type Page Up"
  see yellow:speed_number "differs:speed_number=$work/speed.png" || fail "Page Up typed $1 did not reach the game"
  ok "Page Up typed $1 reached the game"
}
away_and_back() {  # reparented into the other program's window and back onto the root, at the area's place
  xdotool windowreparent "$win" "$other" windowreparent "$win" "$root" 2>>"$work/xdotool.log"
}
remap_without_wm() {
  start_game "$assets"
  find_and_place_window
  xdotool mousemove $((AREA_X + 250)) $((AREA_Y + 300)) 2>>"$work/xdotool.log" || fail "xdotool could not move the pointer"
  page_up_reaches_game "at the start"
  xdotool windowunmap --sync "$win" windowmap --sync "$win" 2>>"$work/xdotool.log" || fail "xdotool could not unmap and map the window"
  page_up_reaches_game "after the window was unmapped and mapped"
  local root
  root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
  start_other_program 800 10
  away_and_back || fail "xdotool could not reparent the window away and back"
  move_window "$AREA_X" "$AREA_Y"
  page_up_reaches_game "after the window was reparented away and back"
  local n
  for ((n = 0; n < 500; n++)); do away_and_back || fail "xdotool could not reparent the window ($n)"; done
  move_window "$AREA_X" "$AREA_Y"
  game_running
  page_up_reaches_game "after the window was reparented away and back 500 times"
  quit_with_escape
  kill "$other_pid" 2>/dev/null
}

destroy_window() {
  [ -x "$destroyer" ] || fail "no program to destroy a window with (ORVEX_DESTROY_WINDOW)"
  start_game "$assets"
  find_and_place_window
  "$destroyer" "$win" 2>>"$work/xdotool.log" || fail "the game's window could not be destroyed"
  wait_for_end "$EXIT_WAIT"
  last=
  [ "$code" != running ] || fail "the game still runs $EXIT_WAIT s after its window was destroyed"
  [ "$code" = 1 ] || fail "the game whose window was destroyed ended with exit code $code, not 1"
  grep -q "window was destroyed by another program" "$work/err" || fail "stderr does not say the window was destroyed"
  ok "the game whose window another program destroyed ended with exit code 1, saying why"
}
destroy_box() {
  [ -x "$destroyer" ] || fail "no program to destroy a window with (ORVEX_DESTROY_WINDOW)"
  mkdir "$work/folder"
  cp "$assets"/*.bmp "$assets/rudo00.wav" "$assets/rudo01.wav" "$work/folder/"
  start_game "$work/folder"
  find_and_place_window
  key s
  xdotool key --window "$win" --repeat 60 --delay 1 Next 2>>"$work/xdotool.log" || fail "xdotool could not send Page Down"
  key space
  find_box "$WAIT"
  box_text_shown || fail "the box shows no text"
  "$destroyer" "$box" 2>>"$work/xdotool.log" || fail "the box could not be destroyed"
  see "text:verdict_text:18=The ship was lost." yellow:press_space_line ||
    fail "the destroyed box did not count as closed: the verdict did not go on"
  game_running
  ok "the box another program destroyed counted as closed: the verdict went on"
  local gone=$box
  key space
  poll "$WAIT" "no new box came for the next verdict" new_box_shown "$gone"
  box_text_shown || fail "the next box shows no text"
  close_box
  see yellow:press_space_line || fail "after the next box the game does not ask for Space"
  ok "the next verdict's box was shown and closed with Return"
  quit_with_escape
}
new_box_shown() {  # a box other than the destroyed one $1, on screen
  game_running
  box=$(xwininfo -name Rudo 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\) "Rudo"$/\1/p')
  last="the box found: ${box:-none}"
  [ -n "$box" ] && [ "$box" != "$1" ] && box_on_screen
}

# A case that stops before its end (a shell error in it) must not pass.
ended=no
case $mode in
  remap) remap && ended=yes ;;
  box-flood) box_flood && ended=yes ;;
  scale) scale && ended=yes ;;
  remap-no-wm) remap_without_wm && ended=yes ;;
  destroy-window) destroy_window && ended=yes ;;
  destroy-box) destroy_box && ended=yes ;;
  *) fail "unknown case $mode (remap, box-flood, scale, remap-no-wm, destroy-window or destroy-box)" ;;
esac
[ "$ended" = yes ] || { last=; fail "the case $mode stopped before its end"; }
echo "all checks of \"$mode\" passed in $((($(date +%s%N) - started_ns) / 1000000)) ms"
