# Reading the game's window back from an X screen and driving it with real X events (sourced by tests/window/*.sh
# through window_session.sh, by scripts/screenshots.sh and by tests/install/install_and_launch.sh).
#
# What the caller provides: a function fail MESSAGE that ends the script (for the waits that give up), WAIT
# (the limit of a wait, in seconds), work (a scratch folder: the screenshots and the X tools' logs go there),
# AREA_X and AREA_Y (where the 500 x 550 drawing area is put on the screen) and game_pid (the game's process,
# for the window's search); POLL_SLEEP (default 0.1 s) is the pause between two tries of a wait. The library
# keeps what a check saw last in last, and the game window's id in win. Every measure of the drawing area works
# on the last screenshot of it, $work/area.png, in its coordinates.
#
# Waits, each against a deadline, never for a fixed time:
#   within SECONDS CHECK...          runs CHECK until it holds; returns 1 once SECONDS have passed
#   poll SECONDS WHAT CHECK...       the same, and fail "WHAT (waited SECONDS s)" at the deadline
#   retry SECONDS WHAT COMMAND...    a single X query that can fail (BadWindow, a slow server) asked again;
#                                    fail "WHAT (tried for SECONDS s)" at the deadline
#   wait_until SECONDS WHAT CHECK... poll on a fresh screenshot of the drawing area each time (on_screenshot)
# Screenshots:
#   import_root ARGS... FILE         one screenshot of the whole screen, import's options before the file
#   shoot_root ARGS... FILE          the same, retried until WAIT
#   take_area                        one screenshot of the drawing area into $work/area.png; shot: retried
# Measures of a rectangle X Y W H of the drawing area:
#   yellow, ink (pixels not black), signature (a digest of its pixels); yellow_in FILE GEOMETRY for any
#   picture; shows_picture X Y FILE (exactly the picture FILE there); pixels_changed FILE GEOMETRY
# The game window: find_window (sets win); where no window manager places it, window_at X Y, move_window X Y,
#   shown_at_start, find_and_place_window (found, shown at the game's own place (240,-5), then moved to
#   AREA_X AREA_Y with its frame lines drawn)
# Driving it: send_keys KEY... (xdotool's status), key KEY... (fail when it cannot), click X Y (drawing area),
#   click_screen X Y (screen)
# What the game draws: the regions SOUND_WORD, MARK_LEVEL1, MARK_LEVEL2, SPEED_NUMBER, TITLE_LINE1,
#   TITLE_LINE2, PICTURE_LEFT, PICTURE_RIGHT, RESULT_LINE, SCORE_LINE, PRESS_SPACE_LINE, and the checks
#   frame_drawn, sound_word_is[_not] DIGEST, speed_number_is[_not] DIGEST, mark_at_level 1|2, measure_title,
#   title_cleared, result_shown, result_cleared.
: "${last=}" "${win=}"

# The checker (tests/screen/orvex_screen), from ORVEX_SCREEN: the screen map's regions and every pixel rule.
checker=${ORVEX_SCREEN:-}
# see CHECK...: waits until every check holds on the game window (orvex_screen's checks, over the screen map);
# returns 1 with what was seen in last once WAIT has passed, the last picture kept in $work/area.png.
see() {
  "$checker" wait --window "$win" --timeout "${SEE_WAIT:-$WAIT}" --keep "$work/area.png" "$@" >"$work/seen" 2>&1 && return 0
  last=$(tr '\n' ' ' <"$work/seen")
  return 1
}
# play_script SCRIPT: plays a recorded game's script in the game window, which must show the off-screen
# game's picture at every rest point; fails saying where not (the pictures kept in $work).
play_script() {
  "$checker" play "$1" --window "$win" --timeout "$FALL_WAIT" --keep "$work" >"$work/played" 2>&1 || {
    last=$(tr '\n' ' ' <"$work/played")
    fail "the window did not play $(basename "$1") as the off-screen game does"
  }
  ok "$(cat "$work/played")"
}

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

import_root() { import -silent -window root "$@" 2>>"$work/import.log"; }
shoot_root() { retry "$WAIT" "import could not take a screenshot" import_root "$@"; }
take_area() { import_root -crop "500x550+$AREA_X+$AREA_Y" +repage "$work/area.png"; }
shot() { retry "$WAIT" "import could not take a screenshot" take_area; }
on_screenshot() { shot && "$@"; }
wait_until() {
  local seconds=$1 what=$2
  shift 2
  poll "$seconds" "$what" on_screenshot "$@"
}

# Yellow (255,255,0) pixels in the region GEOMETRY of the picture FILE.
yellow_in() {
  convert "$1" -crop "$2" +repage -fill black +opaque "rgb(255,255,0)" -fill white -opaque "rgb(255,255,0)" \
    -format "%[fx:round(mean*w*h)]" info:
}
yellow() { yellow_in "$work/area.png" "$3x$4+$1+$2"; }
ink() {
  convert "$work/area.png" -crop "$3x$4+$1+$2" +repage -fill white +opaque black -format "%[fx:round(mean*w*h)]" info:
}
# A digest of the rectangle's pixels, to see a region change and come back.
signature() { convert "$work/area.png" -crop "$3x$4+$1+$2" +repage -format "%#" info:; }
# True when the rectangle at X Y holds exactly the picture FILE (an asset, drawn opaque).
shows_picture() {
  local x=$1 y=$2 file=$3 size differing
  size=$(identify -format "%wx%h" "$file") || fail "cannot read $file"
  convert "$work/area.png" -crop "$size+$x+$y" +repage "$work/part.png"
  differing=$(compare -metric AE "$work/part.png" "$file" null: 2>&1)
  last="$differing pixels differ from $(basename "$file") at ($x,$y)"
  [ "$differing" = 0 ]
}
# How many pixels of the region GEOMETRY differ between the screenshot and the picture FILE.
pixels_changed() {
  convert "$work/area.png" -crop "$2" +repage "$work/now-part.png"
  convert "$1" -crop "$2" +repage "$work/then-part.png"
  compare -metric AE "$work/now-part.png" "$work/then-part.png" null: 2>&1
}

# Waits until a window named Orvex exists and keeps its id in $win. One search walks the whole window tree
# and fails (BadWindow) when a window goes away meanwhile, so it is made again until the deadline.
find_window() {
  poll "$WAIT" "no window named Orvex appeared" orvex_window_exists
}
orvex_window_exists() {
  kill -0 "$game_pid" 2>/dev/null || { last=; fail "the game ended without opening its window"; }
  win=$(xdotool search --name '^Orvex$' 2>>"$work/xdotool.log" | head -n 1)
  last="no window named Orvex on the display yet"
  [ -n "$win" ]
}
# Finds the game window, waits until it is shown where the game puts it, (240,-5), then moves it wholly on
# screen (there is no window manager) and waits until the frame lines are shown there.
find_and_place_window() {
  find_window
  poll "$WAIT" "the window is not shown at (240,-5) with its frame lines" shown_at_start
  move_window "$AREA_X" "$AREA_Y"
  wait_until "$WAIT" "the frame lines at rows 20 and 540 are not drawn after the move" frame_drawn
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
# start place, the window can be moved without the game moving it back.
shown_at_start() {
  window_at 240 -5 || return 1
  local place=$last top bottom
  shoot_root "$work/root.png"
  top=$(yellow_in "$work/root.png" 500x1+240+15)
  bottom=$(yellow_in "$work/root.png" 500x1+240+535)
  last="$place; rows 20 and 540 of the drawing area: $top and $bottom yellow pixels of 500"
  [ "$top" = 500 ] && [ "$bottom" = 500 ]
}

send_keys() { xdotool key --window "$win" "$@" 2>>"$work/xdotool.log"; }
key() { send_keys "$@" || fail "xdotool could not send $*"; }
click() {  # a left click at a drawing-area position
  xdotool mousemove --sync $((AREA_X + $1)) $((AREA_Y + $2)) click 1 2>>"$work/xdotool.log" ||
    fail "xdotool could not click at ($1,$2)"
}
click_screen() {  # a left click at a screen position
  xdotool mousemove --sync "$1" "$2" click 1 2>>"$work/xdotool.log" || fail "xdotool could not click at ($1,$2)"
}

# The regions read back, as drawing-area rectangles X Y W H.
readonly SOUND_WORD="392 4 28 13"     # the word after "<S>ound" inside its box, outlines excluded
readonly MARK_LEVEL1="450 4 12 13"    # right of the digit 1 inside the level 1 box
readonly MARK_LEVEL2="483 4 10 13"    # right of the digit 2 inside the level 2 box
readonly SPEED_NUMBER="390 300 110 40"
# The ship falls in columns 180 to 229; the texts and the picture are read right and left of it.
readonly TITLE_LINE1="230 80 270 30"
readonly TITLE_LINE2="230 110 270 30"
readonly PICTURE_LEFT="80 170 100 125"
readonly PICTURE_RIGHT="230 170 220 125"
readonly RESULT_LINE="230 50 270 26"
readonly SCORE_LINE="230 80 270 30"
readonly PRESS_SPACE_LINE="230 110 270 30"

frame_drawn() {
  local top bottom
  top=$(yellow 0 20 500 1)
  bottom=$(yellow 0 540 500 1)
  last="row 20: $top, row 540: $bottom yellow pixels of 500"
  [ "$top" = 500 ] && [ "$bottom" = 500 ]
}
# region_shows NAME is|is_not DIGEST X Y W H: the region is inked and shows that digest, or another one.
region_shows() {
  local name=$1 want=$2 digest=$3 now
  shift 3
  now=$(signature "$@")
  last="$name digest $now, $(yellow "$@") yellow pixels"
  [ "$(yellow "$@")" -gt 0 ] || return 1
  if [ "$want" = is ]; then [ "$now" = "$digest" ]; else [ "$now" != "$digest" ]; fi
}
sound_word_is() { region_shows "sound word" is "$1" $SOUND_WORD; }
sound_word_is_not() { region_shows "sound word" is_not "$1" $SOUND_WORD; }
speed_number_is() { region_shows "speed number" is "$1" $SPEED_NUMBER; }
speed_number_is_not() { region_shows "speed number" is_not "$1" $SPEED_NUMBER; }
mark_at_level() {  # the "*" beside the digit of level $1 and not beside the other
  local one two
  one=$(yellow $MARK_LEVEL1)
  two=$(yellow $MARK_LEVEL2)
  last="yellow pixels beside digit 1: $one, beside digit 2: $two"
  if [ "$1" = 1 ]; then [ "$one" -gt 0 ] && [ "$two" = 0 ]; else [ "$one" = 0 ] && [ "$two" -gt 0 ]; fi
}
# The title's lines and picture on the last screenshot, into the caller's l1, l2 (yellow pixels of each line),
# left and right (pixels not black in each half of the picture).
measure_title() {
  l1=$(yellow $TITLE_LINE1)
  l2=$(yellow $TITLE_LINE2)
  left=$(ink $PICTURE_LEFT)
  right=$(ink $PICTURE_RIGHT)
  last="title lines: $l1 and $l2 yellow pixels, picture: $left and $right pixels not black"
}
title_cleared() {
  local l1 l2 left right
  measure_title
  [ "$l1" = 0 ] && [ "$l2" = 0 ] && [ "$left" = 0 ] && [ "$right" = 0 ]
}
result_shown() {
  local n
  n=$(yellow $RESULT_LINE)
  last="$n yellow pixels in the result line at (200,50)"
  [ "$n" -gt 0 ]
}
result_cleared() {
  local a b c
  a=$(yellow $RESULT_LINE)
  b=$(yellow $SCORE_LINE)
  c=$(yellow $PRESS_SPACE_LINE)
  last="yellow pixels in the result line: $a, score line: $b, \"Press Space\" line: $c"
  [ "$a" = 0 ] && [ "$b" = 0 ] && [ "$c" = 0 ]
}
