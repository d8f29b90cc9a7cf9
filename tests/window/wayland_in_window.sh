#!/usr/bin/env bash
# The game as a native Wayland client: weston runs nested in a private Xvfb (its X11 backend, which gives it a
# keyboard and a pointer), the game talks only Wayland to it, and the screen is read back from the Xvfb.
#
#   wayland_in_window.sh RUDO ASSETS wayland   the title screen drawn in weston, S toggles the sound word,
#                                              2 moves the level mark, F11 centres the picture on black bars
#                                              and F11 brings the window back, Space clears the title, Esc
#                                              ends the game with exit code 0
#
# Weston places the window where it likes (a Wayland client cannot ask for a place): the picture is found on
# the screen by its frame lines.
# shellcheck source-path=SCRIPTDIR
set -u
rudo=$(realpath -e "$1" 2>/dev/null) || { echo "FAIL: no game program at $1"; exit 1; }
assets=$(realpath -e "$2" 2>/dev/null) || { echo "FAIL: no assets folder at $2"; exit 1; }
mode=${3:-}

# shellcheck source=../support/window_session.sh
source "$(dirname "$(realpath "$0")")/../support/window_session.sh"
readonly OUTPUT_W=800 OUTPUT_H=700
start_x_session 1024x768x24
start_weston "$OUTPUT_W" "$OUTPUT_H"
ok "weston runs in a ${OUTPUT_W} x $OUTPUT_H window on $DISPLAY"
# Weston draws its own pointer into the output and puts a new window at a place of its choosing, so the
# pointer, first in the middle of the screen, can lie on the picture. On the output's last row only its tip
# is on screen, at most on the picture's last row, which no check reads. (The pointer over weston's window
# also gives it the X keyboard focus, for the keys below.)
xdotool mousemove --sync $((OUTPUT_W / 2)) $((OUTPUT_H - 1)) 2>>"$work/xdotool.log" || fail "xdotool could not move"

# One picture of the whole screen, $work/root.png.
shoot_screen() { "$checker" shoot "$work/root.png" --screen >"$work/seen" 2>&1 || { last=$(cat "$work/seen"); return 1; }; }
# The checks on the drawing area at (area_x,area_y) of the last screenshot of the screen, $work/root.png.
area_shows() {
  "$checker" check "$work/root.png" --at "$area_x,$area_y" --keep "$work/area.png" "$@" >"$work/seen" 2>&1 &&
    return 0
  last="at ($area_x,$area_y): $(tr '\n' ' ' <"$work/seen")"
  return 1
}
# The picture's top-left corner on the screen, found by the checker from its frame lines; sets area_x and
# area_y.
find_picture() {
  shoot_screen || return 1
  local place
  place=$("$checker" locate "$work/root.png" 2>&1) || { last=$place; return 1; }
  read -r area_x area_y <<<"$place"
  last="the picture found at ($area_x,$area_y)"
  area_shows all-yellow:frame_top all-yellow:frame_bottom
}
# The pixels of weston's output that are not black, outside the picture: fewer or more than a bound.
output_around() {
  last=$("$checker" around "$work/root.png" --at "$area_x,$area_y" --size "$OUTPUT_W,$OUTPUT_H" "$@" 2>&1)
}
on_area() { shoot_screen && area_shows "$@"; }
wait_on_area() {
  local what=$1
  shift
  poll "$WAIT" "$what" on_area "$@"
}
fullscreen_on_output() {
  find_picture || return 1
  [ "$area_x,$area_y" = "$(((OUTPUT_W - 500) / 2)),$(((OUTPUT_H - 550) / 2))" ] || return 1
  area_shows yellow:mark_level2 no-yellow:mark_level1 || return 1
  # Weston draws its own pointer into the output: up to 32 x 32 pixels of it may lie on a bar.
  output_around --below 1024
}
windowed_again() {
  find_picture || return 1
  # Weston's desktop around the window again: far more than the picture's own coloured pixels.
  output_around --above 200000
}
title_screen_on_output() {
  find_picture || return 1
  area_shows bitmap:ship_start=qor0.bmp bitmap:title_picture=qor10.bmp yellow:title_line1_beside_ship \
    yellow:speed_number yellow:mark_level1 no-yellow:mark_level2
}
# Keys through the X server's test extension into weston's window, which passes them to the focused client.
press() { xdotool key "$@" 2>>"$work/xdotool.log" || fail "xdotool could not press $*"; }

wayland() {
  # Nothing but Wayland: no X display for the game, so X11 cannot be what it uses.
  (cd "$assets" && exec env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" SDL_VIDEODRIVER=wayland \
    "$rudo") 2>"$work/err" &
  game_pid=$!
  poll "$WAIT" "no game picture appeared in weston's window" find_picture
  # Weston copies the picture into its output on its own schedule: the title screen is waited for whole.
  poll "$WAIT" "the title screen is not drawn whole" title_screen_on_output
  ok "the title screen is drawn by the Wayland client at ($area_x,$area_y) of weston's output"

  # The title screen as it was read, to see the sound word change against.
  "$checker" shoot "$work/sound-off.png" --at "$area_x,$area_y" >"$work/seen" 2>&1 ||
    fail "cannot read the drawing area back: $(cat "$work/seen")"
  # The pointer, on weston's window since before the game started, gives that window the X keyboard focus.
  press s
  wait_on_area "S did not change the sound word" yellow:sound_word "differs:sound_word=$work/sound-off.png"
  press 2
  wait_on_area "2 did not move the level mark" yellow:mark_level2 no-yellow:mark_level1
  # F11: the 500 x 550 picture at scale 1 in the middle of the 800 x 700 output, black all around it (the
  # desktop around the window has some 285 000 pixels that are not black).
  press F11
  poll "$WAIT" "F11 did not centre the picture on black bars in weston's output" fullscreen_on_output
  ok "F11: the picture fills weston's output at scale 1, centred on black bars"
  press F11
  poll "$WAIT" "F11 again did not bring the window back" windowed_again
  ok "F11 again: a window again, not centred on black"

  press space
  wait_on_area "Space did not clear the title texts and picture" \
    no-yellow:title_line1_beside_ship no-yellow:title_line2_beside_ship no-ink:title_picture_left no-ink:title_picture_right
  ok "S, 2, F11 and Space act on the Wayland window"

  press Escape
  local code
  wait_for_end "$EXIT_WAIT"
  [ "$code" = running ] && { last=; fail "the game was still running $EXIT_WAIT s after Esc"; }
  [ "$code" -eq 0 ] || { last=; fail "Esc ended the game with exit code $code, not 0"; }
  ok "Esc ended the game with exit code 0"
  # Only the game's own lines count: without a decoration plugin, libdecor says so on stderr.
  if grep -q '^Rudo: ' "$work/err"; then
    last=
    fail "the game reported an error"
  fi
  ok "no error from the game"
}

case $mode in
  wayland) wayland ;;
  *) fail "unknown case $mode (wayland)" ;;
esac
echo "all window checks of \"$mode\" passed in $((($(date +%s%N) - started_ns) / 1000000)) ms"
