#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The game window beside its error box, and its repaints, in a real X window on a private Xvfb:
#
#   error_box_in_window.sh RUDO ASSETS box-repaint   no window manager: rudo02.wav missing, the free fall's box
#                                                    open; a window mapped and taken away over each region of
#                                                    the screen in turn leaves the game window as it was while
#                                                    the box is open, and after Return the window shows the
#                                                    off-screen game's verdict
#   error_box_in_window.sh RUDO ASSETS box-repaint-openbox   the same under openbox
#   error_box_in_window.sh RUDO ASSETS box-held-keys no window manager: Return, the keypad's Enter, Space and
#                                                    Esc, each pressed while another program has the keyboard
#                                                    and held through the verdict, leave its box open; the key
#                                                    pressed again after its release closes it
#   error_box_in_window.sh RUDO ASSETS box-held-keys-openbox  the same under openbox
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

# shellcheck source=../support/window_session.sh
source "$(dirname "$(realpath "$0")")/../support/window_session.sh"
# shellcheck source=../support/error_box.sh
source "$(dirname "$(realpath "$0")")/../support/error_box.sh"
start_box_session
[ -x "$cover" ] || fail "no program to cover the screen with (ORVEX_COVER_WINDOW)"

# The ship of the game started falls in column 180 and is lost on the ground (start_box_session), where the
# last explosion frame stays (ship_on_ground), away from the pads and from the drift right of the second game
# of box-openbox.
readonly SMOKE=bitmap:ship_on_ground=qor7.bmp

# The game in a folder of its files less rudo02.wav, its window placed: under openbox moved until its drawing
# area is at AREA_X AREA_Y and showing its frame lines.
start_without_the_lost_cue() {
  mkdir "$work/game"
  cp "$assets"/*.bmp "$assets/rudo00.wav" "$assets/rudo01.wav" "$work/game/"
  start_game "$work/game"
  if [ -n "$wm_pid" ]; then
    find_window
    poll "$WAIT" "openbox did not put the drawing area at ($AREA_X,$AREA_Y)" placed_at_area
    see all-yellow:frame_top all-yellow:frame_bottom || fail "the frame lines are not drawn"
  else
    find_and_place_window
  fi
}

# The game without rudo02.wav, sound on, the fastest speed (box-sound-on.replay), Space: the ship falls in
# column 180 and is lost on the ground, and the missing cue's box opens.
play_to_the_missing_cue() {
  start_without_the_lost_cue
  play_script "$scripts/box-sound-on.replay"
  key space
  find_box "$FALL_WAIT"
  box_text_shown || fail "the box shows no text"
  ok "the free fall's missing cue brought the error box"
}

# The regions uncovered one at a time while the box is open: the status line's texts and boxes, the title
# texts and picture, the speed indicator, the field and the ground.
readonly UNCOVERED="status_text sound_box level1_box level2_box title_line1 title_line2 title_picture
  speed_number speed_labels field ground"

# A window mapped over each region and taken away again, while the box is open: the whole game window must
# show what it showed before, the box included (it lies over the field).
uncover_each_region() {
  keep_picture before
  local region left top width height
  for region in $UNCOVERED; do
    read -r left top width height <<<"$("$checker" region "$region")"
    "$cover" $((AREA_X + left)) $((AREA_Y + top)) "$width" "$height" ||
      fail "the cover window could not be mapped over $region and taken away"
    see "picture=$work/before.png" || fail "the window uncovered over $region does not show what it showed before"
    box_on_screen || fail "the box closed by itself"
  done
  ok "each region uncovered while the box is open shows what it showed before"
}

box_repaint() {
  [ "$mode" = box-repaint-openbox ] && start_openbox
  play_to_the_missing_cue
  uncover_each_region
  # Nothing of the game runs while the box is open: the missing cue is not tried again, so its message is on
  # stderr once.
  local told
  told=$(grep -c "rudo02.wav" "$work/err")
  [ "$told" = 1 ] || { last=; fail "the missing cue was reported $told times, not once: the repaint tried it again"; }
  ok "nothing uncovered while the box is open tried the cue again"
  close_box
  see "picture=$scripts/box-sound-on-lost.replay" ||
    fail "after Return the window does not show the off-screen game's verdict and last explosion frame"
  ok "after Return the window shows the verdict and the crash animation's end as the off-screen game does"
  quit_with_escape
}

# Another program's window (start_other_program) gets the keyboard before each held key goes down.
other_has_keyboard() {
  last="the keyboard is on $(xdotool getwindowfocus 2>>"$work/xdotool.log"), not on $other"
  [ "$(xdotool getwindowfocus 2>>"$work/xdotool.log")" = "$other" ] && return 0
  if [ -n "$wm_pid" ]; then
    xdotool windowactivate "$other" 2>>"$work/xdotool.log"
  else
    xdotool windowfocus "$other" 2>>"$work/xdotool.log"
  fi
  return 1
}
# One verdict with KEY held from before it: the key goes down (the X server's own press, which repeats) while
# the other program has the keyboard, Space starts the game, the ship is lost and the missing cue's box opens
# and takes the keyboard; the key is held on, released, then pressed again in the box, which closes it.
held_through_a_box() {
  poll "$WAIT" "the other program did not get the keyboard" other_has_keyboard
  xdotool keydown "$1" 2>>"$work/xdotool.log" || fail "xdotool could not press $1"
  key space
  [ -n "$box" ] || find_box "$FALL_WAIT"  # the first box; its window is kept for the next ones
  poll "$FALL_WAIT" "no error box came up with $1 held" box_on_screen
  box_text_shown || fail "the box shows no text"
  # Nothing to wait for: the held key's repeats (the X server's, from 660 ms after the press on) must come
  # and go while the box stays open.
  sleep 1.5
  box_on_screen || { last=; fail "the box closed by itself while $1 was held from before it"; }
  xdotool keyup "$1" 2>>"$work/xdotool.log" || fail "xdotool could not release $1"
  box_on_screen || { last=; fail "the box closed as $1 was released"; }
  # Released through XTest too, as send_keys does: the box closes on the press, and a release sent to it as an
  # event of its own once it no longer has the keyboard would leave the key held in the X server.
  xdotool key --window "$box" "$1" keyup "$1" 2>>"$work/xdotool.log" || fail "xdotool could not press $1 in the box"
  poll "$WAIT" "$1 pressed after its release did not close the box" no_box
  see "text:verdict_text:18=The ship was lost." || fail "the verdict did not go on after the box ($1)"
  kill -0 "$game_pid" 2>/dev/null || { last=; fail "the game ended with the box closed by $1"; }
  ok "$1 held from before the verdict left its box open; pressed again, it closed it"
}
box_held_keys() {
  [ "$mode" = box-held-keys-openbox ] && start_openbox
  start_without_the_lost_cue
  play_script "$scripts/box-sound-on.replay"
  start_other_program 750 10
  local held
  for held in Return KP_Enter space Escape; do held_through_a_box "$held"; done
  quit_with_escape
  kill "$other_pid" 2>/dev/null
}

# Under openbox: the first game's ship is lost in column 180 and the next game draws its smoke there again;
# the second ship drifts right and its missing cue opens the box, which is moved over the game window and
# away again. Where it was, the game window is repainted while it is open; after Return the smoke is still
# there (a repaint of the whole window would have erased it).
box_openbox() {
  start_openbox
  start_without_the_lost_cue
  # The first game to its smoke, then slower (41 ms a tick), so that the drift right starts at once: the
  # second ship drifts 2 pixels a tick and is lost right of the first one's smoke.
  play_script "$scripts/box-openbox.replay"
  key space Right
  find_box "$FALL_WAIT"
  box_text_shown || fail "the box shows no text"
  ok "the second game's missing cue brought the error box"
  seen_now "$SMOKE" || fail "the first game's smoke is not on the field"
  local x y
  read -r x y _ _ <<<"$("$checker" region box_field)"
  poll "$WAIT" "the box did not come over the game window" box_moved_to $((AREA_X + x + 100)) $((AREA_Y + y + 120))
  see box-paper:box_field || fail "the box is not shown over the game window"
  poll "$WAIT" "the box did not move away from the game window" box_moved_to $((AREA_X + 520)) $((AREA_Y + 400))
  see no-box-paper:box_field || fail "the box left its image on the game window while open"
  box_on_screen || fail "the box closed by itself"
  ok "the box moved over the game window and away left nothing of it there"
  close_box
  seen_now "$SMOKE" || fail "the first game's smoke was erased after Return"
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
  if [ -z "$left" ] || [ -z "$top" ]; then
    last="$last; no frame extents yet"
    return 1
  fi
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

# Keys through the X server's test extension, as a person types them: they go where the keyboard focus is.
typed() { xdotool key "$@" 2>>"$work/xdotool.log" || fail "xdotool could not type $*"; }
box_focus() {
  play_to_the_missing_cue
  typed Return
  poll "$WAIT" "the box is still open after Return typed" no_box
  see "$SMOKE" || fail "the ship's last explosion frame is not drawn"
  keep_picture speed
  typed Prior
  see yellow:speed_number "differs:speed_number=$work/speed.png" || fail "Page Up typed after the box did not change the speed"
  ok "Page Up typed after the box reached the game"
  keep_picture sound
  typed s  # the sound off, so that the next game's loss brings no box
  see yellow:sound_word "differs:sound_word=$work/sound.png" || fail "S typed after the box did not switch the sound off"
  # The game slowed down first: at the 2 ms a tick left by Page Up, the next game's free fall is over in a
  # few tenths of a second, and a busy machine's screenshots could miss the cleared field between the two.
  keep_picture speed
  typed --repeat 40 --delay 1 Prior
  see yellow:speed_number "differs:speed_number=$work/speed.png" || fail "Page Up typed after the box did not change the speed"
  typed space
  see no-yellow:result_line no-yellow:score_line no-yellow:press_space_line ||
    fail "Space typed after the box did not start a new game"
  ok "Space typed after the box started the next game"
  typed Escape || true
  wait_for_end "$EXIT_WAIT"
  [ "$code" = 0 ] || fail "Esc typed after the box did not end the game with 0 (now: $code)"
  ok "Esc typed after the box ended the game with exit code 0"
}

ring_repaint() {
  start_game "$assets"
  find_and_place_window
  play_script "$scripts/box-free-fall.replay"
  keep_picture before
  # A ring 96 pixels across round the frame (50 x 26, its corners 29 pixels from its middle), 20 pixels wide.
  local x y w h
  read -r x y w h <<<"$("$checker" region ship_on_ground)"
  "$cover" $((AREA_X + x + w / 2 - 48)) $((AREA_Y + y + h / 2 - 48)) 96 96 ring 32 ||
    fail "the ring could not be mapped and taken away"
  see "same:ring_left=$work/before.png" || fail "the part the ring covered is not repainted"
  seen_now "picture=$work/before.png" ||
    fail "the repaint of the ring changed pixels it never covered (the frame inside it?)"
  seen_now "$SMOKE" || fail "the frame inside the ring was erased"
  ok "the ring's exposure repainted the ring only: the explosion frame inside it stays"
  quit_with_escape
}

# The window stands at the game's own place, its top above the screen: it is read there, partly (--clip),
# before anything moves it, where the one paint has drawn its frame lines.
first_paint() {
  mkdir "$work/empty"
  start_game "$work/empty"
  find_box
  close_box
  find_window
  poll "$WAIT" "the window is not at the game's own place (240,-5)" window_at 240 -5
  "$checker" wait --window "$win" --clip --timeout "$WAIT" all-yellow:frame_top all-yellow:frame_bottom \
    >"$work/seen" 2>&1 || { last=$(tr '\n' ' ' <"$work/seen"); fail "the window shows no frame lines at (240,-5)"; }
  "$checker" wait --window "$win" --clip --timeout 0 no-yellow:status_text_on_screen \
    no-yellow:title_line1_beside_ship no-yellow:title_line2_beside_ship >"$work/seen" 2>&1 || {
    last=$(tr '\n' ' ' <"$work/seen")
    fail "the failed start-up was painted twice: its texts are yellow at once"
  }
  ok "one paint: the status line and the title texts are in the window's black font"
  quit_with_escape
}

# A case that stops before its end (a shell error in it) must not pass.
ended=no
case $mode in
  box-repaint | box-repaint-openbox) box_repaint && ended=yes ;;
  box-held-keys | box-held-keys-openbox) box_held_keys && ended=yes ;;
  box-openbox) box_openbox && ended=yes ;;
  box-focus) box_focus && ended=yes ;;
  ring-repaint) ring_repaint && ended=yes ;;
  first-paint) first_paint && ended=yes ;;
  *) fail "unknown case $mode" ;;
esac
[ "$ended" = yes ] || { last=; fail "the case $mode stopped before its end"; }
echo "all window checks of \"$mode\" passed in $((($(date +%s%N) - started_ns) / 1000000)) ms"
