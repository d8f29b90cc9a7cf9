#!/usr/bin/env bash
# The game window beside its error box, and its repaints, in a real X window on a private Xvfb:
#
#   error_box_in_window.sh RUDO ASSETS box-repaint   no window manager: rudo02.wav missing, the free fall's box
#                                                    open; a window mapped and taken away over the game window
#                                                    is repainted while the box is open, and Return leaves the
#                                                    rest of the window as it was
#   error_box_in_window.sh RUDO ASSETS box-openbox   under openbox: the box moved over the game window and
#                                                    away leaves no image of it there; after Return the last
#                                                    game's smoke is still there
#   error_box_in_window.sh RUDO ASSETS box-focus     no window manager: after the box is closed with Return the
#                                                    keys typed reach the game (Page Up, S, Space, Esc)
#   error_box_in_window.sh RUDO ASSETS ring-repaint  a ring-shaped window round the last explosion frame, taken
#                                                    away: only the ring is repainted, the frame inside stays
#   error_box_in_window.sh RUDO ASSETS first-paint   a failed start-up: the first expose is the one paint, which
#                                                    leaves the title texts in the window's black font
#
# ORVEX_COVER_WINDOW names the program that covers a part of the screen for a moment (cover_window.cpp).
set -u
rudo=$(realpath -e "$1" 2>/dev/null) || { echo "FAIL: no game program at $1"; exit 1; }
assets=$(realpath -e "$2" 2>/dev/null) || { echo "FAIL: no assets folder at $2"; exit 1; }
mode=${3:-}
cover=${ORVEX_COVER_WINDOW:-}

source "$(dirname "$(realpath "$0")")/../support/window_session.sh"
source "$(dirname "$(realpath "$0")")/../support/error_box.sh"
start_x_session
[ -x "$cover" ] || fail "no program to cover the screen with (ORVEX_COVER_WINDOW)"

# The ship falls in column 180 and is lost on the ground, where the last explosion frame stays at (180,500):
# the pads of this seed, (308,465) then (41,438), lie away from its way down and from the drift right of the
# second game of box-openbox.
readonly BLAST_X=180 BLAST_Y=500
export ORVEX_RANDOM_SEED=6

no_box() { ! box_on_screen; }
# True when the rectangle X Y W H of the last screenshot shows what it showed in the picture FILE.
same_as() {  # FILE X Y W H
  local differing
  differing=$(pixels_changed "$1" "$4x$5+$2+$3")
  last="$differing pixels of ($2,$3) $4 x $5 differ from before"
  [ "$differing" = 0 ]
}
keep() { cp "$work/area.png" "$work/$1.png"; }

# The game in a folder of its files less rudo02.wav, placed, sound on, the fastest speed, Space: the ship
# falls in column 180 and is lost on the ground, and the missing cue's box opens.
play_to_the_missing_cue() {
  mkdir "$work/game"
  cp "$assets"/*.bmp "$assets/rudo00.wav" "$assets/rudo01.wav" "$work/game/"
  start_game "$work/game"
  find_and_place_window
  key s
  send_keys --repeat 60 --delay 1 Next || fail "xdotool could not send Page Down"
  key space
  find_box "$FALL_WAIT"
  poll "$WAIT" "the box shows no text" box_text_shown
  ok "the free fall's missing cue brought the error box"
}

box_repaint() {
  play_to_the_missing_cue
  # The box lies over the middle of the screen; the cover goes left of it, over the field's black.
  shot && keep before
  "$cover" $((AREA_X + 40)) $((AREA_Y + 150)) 60 60 || fail "the cover window could not be mapped and taken away"
  wait_until "$WAIT" "the part the window covered is not repainted while the box is open" same_as \
    "$work/before.png" 40 150 60 60
  box_on_screen || fail "the box closed by itself"
  ok "the game window was repainted where another window covered it, while the box is open"
  xdotool key --window "$box" Return 2>>"$work/xdotool.log" || true
  poll "$WAIT" "the box is still open after Return" no_box
  wait_until "$WAIT" "the ship's last explosion frame is not drawn" shows_picture $BLAST_X $BLAST_Y "$assets/qor7.bmp"
  shot
  same_as "$work/before.png" 40 150 60 60 || fail "the covered part changed after the box closed"
  ok "after Return the crash animation went on and the covered part stayed as repainted"
  quit_with_escape
}

# Under openbox: the first game's ship is lost in column 180 and the next game draws its smoke there again;
# the second ship drifts right and its missing cue opens the box, which is moved over the game window and
# away again. Where it was, the game window is repainted while it is open; after Return the smoke is still
# there (a repaint of the whole window would have erased it).
box_openbox() {
  start_openbox
  mkdir "$work/game"
  cp "$assets"/*.bmp "$assets/rudo00.wav" "$assets/rudo01.wav" "$work/game/"
  start_game "$work/game"
  find_window
  poll "$WAIT" "openbox did not put the drawing area at ($AREA_X,$AREA_Y)" placed_at_area
  wait_until "$WAIT" "the frame lines are not drawn" frame_drawn
  send_keys --repeat 60 --delay 1 Next || fail "xdotool could not send Page Down"
  key space
  wait_until "$FALL_WAIT" "the first game's last explosion frame is not drawn" shows_picture $BLAST_X $BLAST_Y \
    "$assets/qor7.bmp"
  # Slower (41 ms a tick), so that the drift right starts at once: the second ship drifts 2 pixels a tick and
  # is lost right of the first one's smoke.
  send_keys --repeat 40 --delay 1 Prior || fail "xdotool could not send Page Up"
  key s
  key space Right
  find_box "$FALL_WAIT"
  poll "$WAIT" "the box shows no text" box_text_shown
  ok "the second game's missing cue brought the error box"
  shows_picture $BLAST_X $BLAST_Y "$assets/qor7.bmp" || fail "the first game's smoke is not on the field"
  poll "$WAIT" "the box did not come over the game window" box_moved_to $((AREA_X + 100)) $((AREA_Y + 150))
  wait_until "$WAIT" "the box is not shown over the game window" box_paper_on_area
  poll "$WAIT" "the box did not move away from the game window" box_moved_to $((AREA_X + 520)) $((AREA_Y + 400))
  wait_until "$WAIT" "the box left its image on the game window while open" no_box_paper_on_area
  box_on_screen || fail "the box closed by itself"
  ok "the box moved over the game window and away left nothing of it there"
  xdotool key --window "$box" Return 2>>"$work/xdotool.log" || true
  poll "$WAIT" "the box is still open after Return" no_box
  shot
  shows_picture $BLAST_X $BLAST_Y "$assets/qor7.bmp" || fail "the first game's smoke was erased after Return"
  ok "after Return the smoke is still there: nothing outside the exposed parts was repainted"
  quit_with_escape
}
# Openbox puts the window where it likes: it is moved until its drawing area is at AREA_X AREA_Y. A move
# places the frame's corner there (north-west gravity), the drawing area its left and top edges further in.
placed_at_area() {
  window_at "$AREA_X" "$AREA_Y" && return 0
  local extents left top
  extents=$(xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = \([0-9]*\), [0-9]*, \([0-9]*\), [0-9]*$/\1 \2/p')
  read -r left top <<<"$extents"
  [ -n "$left" ] && [ -n "$top" ] || { last="$last; no frame extents yet"; return 1; }
  xdotool windowmove "$win" $((AREA_X - left)) $((AREA_Y - top)) 2>>"$work/xdotool.log"
  return 1
}
box_moved_to() {  # the box's drawing area near X Y (the window manager may keep it a little off)
  local x y
  x=$(xwininfo -id "$box" 2>/dev/null | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$box" 2>/dev/null | awk '/Absolute upper-left Y/ {print $4}')
  last="the box is at ($x,$y)"
  if [ -n "$x" ] && [ "$x" -ge $(($1 - 40)) ] && [ "$x" -le $(($1 + 40)) ] && [ "$y" -ge $(($2 - 60)) ] &&
    [ "$y" -le $(($2 + 60)) ]; then
    return 0
  fi
  xdotool windowmove "$box" "$1" "$2" 2>>"$work/xdotool.log"
  return 1
}
# The box's paper (240,240,240) in the field of the drawing area, rows 30 to 515.
box_paper() {
  convert "$work/area.png" -crop 500x485+0+30 +repage -fill black +opaque "rgb(240,240,240)" \
    -fill white -opaque "rgb(240,240,240)" -format "%[fx:round(mean*w*h)]" info:
}
box_paper_on_area() {
  local n
  n=$(box_paper)
  last="$n pixels of the box's paper on the field"
  [ "$n" -gt 1000 ]
}
no_box_paper_on_area() {
  local n
  n=$(box_paper)
  last="$n pixels of the box's paper on the field"
  [ "$n" = 0 ]
}

# Keys through the X server's test extension, as a person types them: they go where the keyboard focus is.
typed() { xdotool key "$@" 2>>"$work/xdotool.log" || fail "xdotool could not type $*"; }
box_focus() {
  play_to_the_missing_cue
  typed Return
  poll "$WAIT" "the box is still open after Return typed" no_box
  wait_until "$WAIT" "the ship's last explosion frame is not drawn" shows_picture $BLAST_X $BLAST_Y "$assets/qor7.bmp"
  local speed
  speed=$(signature $SPEED_NUMBER)
  typed Prior
  wait_until "$WAIT" "Page Up typed after the box did not change the speed" speed_number_is_not "$speed"
  ok "Page Up typed after the box reached the game"
  local word
  word=$(signature $SOUND_WORD)
  typed s  # the sound off, so that the next game's loss brings no box
  wait_until "$WAIT" "S typed after the box did not switch the sound off" sound_word_is_not "$word"
  # The game slowed down first: at the 2 ms a tick left by Page Up, the next game's free fall is over in a
  # few tenths of a second, and a busy machine's screenshots could miss the cleared field between the two.
  speed=$(signature $SPEED_NUMBER)
  typed --repeat 40 --delay 1 Prior
  wait_until "$WAIT" "Page Up typed after the box did not change the speed" speed_number_is_not "$speed"
  typed space
  wait_until "$WAIT" "Space typed after the box did not start a new game" result_cleared
  ok "Space typed after the box started the next game"
  typed Escape || true
  wait_for_end "$EXIT_WAIT"
  [ "$code" = 0 ] || fail "Esc typed after the box did not end the game with 0 (now: $code)"
  ok "Esc typed after the box ended the game with exit code 0"
}

ring_repaint() {
  start_game "$assets"
  find_and_place_window
  send_keys --repeat 60 --delay 1 Next || fail "xdotool could not send Page Down"
  key space
  wait_until "$FALL_WAIT" "the last explosion frame is not drawn" shows_picture $BLAST_X $BLAST_Y "$assets/qor7.bmp"
  shot && keep before
  # A ring 96 pixels across round the frame (50 x 26, its corners 29 pixels from its middle), 20 pixels wide.
  "$cover" $((AREA_X + BLAST_X + 25 - 48)) $((AREA_Y + BLAST_Y + 13 - 48)) 96 96 ring 32 ||
    fail "the ring could not be mapped and taken away"
  wait_until "$WAIT" "the part the ring covered is not repainted" same_as "$work/before.png" 0 452 180 98
  same_as "$work/before.png" 0 0 500 550 ||
    fail "the repaint of the ring changed pixels it never covered (the frame inside it?)"
  shows_picture $BLAST_X $BLAST_Y "$assets/qor7.bmp" || fail "the frame inside the ring was erased"
  ok "the ring's exposure repainted the ring only: the explosion frame inside it stays"
  quit_with_escape
}

first_paint() {
  mkdir "$work/empty"
  start_game "$work/empty"
  find_box
  xdotool key --window "$box" Return 2>>"$work/xdotool.log" || true
  find_window
  # Read at the window's own place, before anything moves it: the one paint there has drawn its frame lines.
  poll "$WAIT" "the window is not shown at (240,-5) with its frame lines" shown_at_start
  local status title1 title2
  status=$(yellow_in "$work/root.png" "290x10+$((240 + 8))+$((-5 + 6))")
  title1=$(yellow_in "$work/root.png" "270x30+$((240 + 230))+$((-5 + 80))")
  title2=$(yellow_in "$work/root.png" "270x30+$((240 + 230))+$((-5 + 110))")
  last="yellow pixels: status line $status, title lines $title1 and $title2"
  [ "$status" = 0 ] && [ "$title1" = 0 ] && [ "$title2" = 0 ] ||
    fail "the failed start-up was painted twice: its texts are yellow at once"
  ok "one paint: the status line and the title texts are in the window's black font ($last)"
  quit_with_escape
}

case $mode in
  box-repaint) box_repaint ;;
  box-openbox) box_openbox ;;
  box-focus) box_focus ;;
  ring-repaint) ring_repaint ;;
  first-paint) first_paint ;;
  *) fail "unknown case $mode" ;;
esac
echo "all window checks of \"$mode\" passed in $((($(date +%s%N) - started_ns) / 1000000)) ms"
