#!/usr/bin/env bash
# Plays the built game in a real X window on a private Xvfb, with real key and mouse events, reading the screen back.
#
#   play_in_window.sh RUDO ASSETS play            title screen, start, free fall to the verdict, new game,
#                                                 sound and level switches by key and mouse, speed keys, Esc
#   play_in_window.sh RUDO ASSETS missing-pictures started in an empty folder: the error box, its text, then
#                                                 the game, Esc
#   play_in_window.sh RUDO ASSETS repaint         in flight, a sliver of the window uncovered changes only there;
#                                                 the whole window uncovered is rebuilt
#   play_in_window.sh RUDO ASSETS close           closed as a window manager closes it: exit code 0
#                                                 (needs ORVEX_CLOSE_REQUEST, the program that asks it to close)
#   play_in_window.sh RUDO ASSETS box-sigterm      SIGTERM while the box is open ends the game with 0 at once
#   play_in_window.sh RUDO ASSETS box-sigint       the same for SIGINT (Ctrl+C in the terminal)
#   play_in_window.sh RUDO ASSETS box-sigkill      SIGKILL while the box is open leaves no window of the game
#   play_in_window.sh RUDO ASSETS box-unavailable  no font at all: the message and why no box on stderr, the game
#   play_in_window.sh RUDO ASSETS closed-streams   stdin, stdout and stderr closed: the box, the game, Esc
#   play_in_window.sh RUDO ASSETS closed-stderr    the same with only stderr closed
#   play_in_window.sh RUDO ASSETS cue-box-locale   a missing cue under an ISO-8859-9 locale, in a folder whose
#                                                 name is not UTF-8: the box shows the message, the game goes on
#
# ORVEX_TITLE_SCREENSHOT=FILE keeps a picture of the title screen (the drawing area only) in FILE.
set -u
rudo=$(realpath -e "$1" 2>/dev/null) || { echo "FAIL: no game program at $1"; exit 1; }
assets=$(realpath -e "$2" 2>/dev/null) || { echo "FAIL: no assets folder at $2"; exit 1; }
mode=${3:-play}

# Where the drawing area is put on the 1024 x 768 screen, and the limits of every wait, in seconds. They are
# limits, not waits: a sanitizer build on two busy cores needs many seconds where a quiet machine needs a tenth.
readonly AREA_X=200 AREA_Y=100
readonly WAIT=45 FALL_WAIT=60 EXIT_WAIT=30

work=$(mktemp -d)
xvfb_pid=
game_pid=
last=
ending=
started_ns=$(date +%s%N)

source "$(dirname "$0")/../support/game_process.sh"
trap cleanup EXIT

# Says what failed and what was seen last, keeps the last screenshot next to the test and ends the test.
fail() {
  echo "FAIL: $1"
  [ -n "$last" ] && echo "  last seen: $last"
  if [ -s "$work/area.png" ]; then
    cp "$work/area.png" "$PWD/rudo-window-$mode-failure.png" 2>/dev/null &&
      echo "  last screenshot of the drawing area: $PWD/rudo-window-$mode-failure.png"
  fi
  if [ -s "$work/err" ]; then
    echo "  the game's stderr:"
    sed 's/^/    /' "$work/err"
  fi
  if [ -s "$work/xdotool.log" ]; then
    echo "  xdotool said:"
    sed 's/^/    /' "$work/xdotool.log" | tail -n 5
  fi
  if [ -s "$work/import.log" ]; then
    echo "  import said:"
    sed 's/^/    /' "$work/import.log" | tail -n 3
  fi
  exit 1
}
ok() { echo "ok: $1 (at $((($(date +%s%N) - started_ns) / 1000000)) ms)"; }

for tool in Xvfb xdpyinfo xwininfo xdotool import convert compare; do
  command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh --test installs it"
done
[ -x "$rudo" ] || fail "$rudo is not a program"

# --- The private X server, on a display it picks itself.
source "$(dirname "$0")/../support/xvfb.sh"
display=
start_xvfb "$work" "${XVFB_SCREEN:-1024x768x24}" || fail "no Xvfb could be started"
export DISPLAY=$display
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
echo "Xvfb on $display"

# Runs COMMAND until it succeeds, at most SECONDS. A single call of an X tool (xdotool, xprop, xwininfo,
# import) can fail while windows come and go (BadWindow) or the server is slow: it is asked again.
retry() {
  local seconds=$1 what=$2
  shift 2
  local end=$(($(date +%s%N) + seconds * 1000000000))
  until "$@"; do
    [ "$(date +%s%N)" -ge "$end" ] && fail "$what (tried for $seconds s)"
    sleep 0.1
  done
}
# A screenshot of the whole screen into FILE, with import's options before it.
import_root() { import -silent -window root "$@" 2>>"$work/import.log"; }
shoot_root() { retry "$WAIT" "import could not take a screenshot" import_root "$@"; }

# --- Reading the screen. Every measure works on the last screenshot, in drawing-area coordinates.
shot() { shoot_root -crop "500x550+$AREA_X+$AREA_Y" +repage "$work/area.png"; }
# Yellow (255,255,0) pixels in the region GEOMETRY of the picture FILE.
yellow_in() {
  convert "$1" -crop "$2" +repage -fill black +opaque "rgb(255,255,0)" -fill white -opaque "rgb(255,255,0)" \
    -format "%[fx:round(mean*w*h)]" info:
}
# Yellow pixels in the rectangle W H at X Y.
yellow() { yellow_in "$work/area.png" "$3x$4+$1+$2"; }
# Pixels that are not black in the rectangle.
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

# Runs CHECK until it holds, at most SECONDS; CHECK says what it saw in $last.
poll() {
  local seconds=$1 what=$2
  shift 2
  local end=$(($(date +%s%N) + seconds * 1000000000))
  while :; do
    "$@" && return 0
    [ "$(date +%s%N)" -ge "$end" ] && fail "$what (waited $seconds s)"
    sleep 0.1
  done
}
# The same on a fresh screenshot each time.
on_screenshot() { shot && "$@"; }
wait_until() {
  local seconds=$1 what=$2
  shift 2
  poll "$seconds" "$what" on_screenshot "$@"
}

# --- Driving the game with real X events.
key() { xdotool key --window "$win" "$@" 2>>"$work/xdotool.log" || fail "xdotool could not send $*"; }
click() {  # a left click at a drawing-area position
  xdotool mousemove --sync $((AREA_X + $1)) $((AREA_Y + $2)) click 1 2>>"$work/xdotool.log" ||
    fail "xdotool could not click at ($1,$2)"
}

start_game() {  # in the folder $1, stderr kept
  (cd "$1" && exec "$rudo") 2>"$work/err" &
  game_pid=$!
}

# Waits for the error box, a window titled Rudo, and keeps its id in $box. Its title is a UTF-8 property only,
# which xdotool's name search does not read; xwininfo does. It may not be on screen yet: box_text_shown says.
find_box() {
  local seconds=${1:-$WAIT} end
  end=$(($(date +%s%N) + seconds * 1000000000))
  box=
  while [ -z "$box" ] && [ "$(date +%s%N)" -lt "$end" ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before showing an error box"
    box=$(xwininfo -name Rudo 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\) "Rudo"$/\1/p')
    [ -n "$box" ] || sleep 0.1
  done
  [ -n "$box" ] || fail "no error box named Rudo appeared within $seconds s"
}
# The box's message is drawn: dark pixels right of its icon (12 + 32 + 12 pixels), above its button.
box_text_shown() {
  import -silent -window "$box" "$work/box.png" 2>>"$work/import.log" || { last="no screenshot of the box"; return 1; }
  local size w h n
  size=$(identify -format "%w %h" "$work/box.png") || return 1
  read -r w h <<<"$size"
  n=$(convert "$work/box.png" -crop "$((w - 56))x$((h - 56))+56+8" +repage -colorspace gray -threshold 50% -negate \
    -format "%[fx:round(mean*w*h)]" info:)
  last="the box is ${w}x$h with $n dark pixels in its text area"
  [ "$n" -gt 100 ]
}
# The box is on screen; closed, its window is only hidden, kept for the next box.
box_on_screen() { xwininfo -id "$box" 2>/dev/null | grep -q "Map State: IsViewable"; }
# No window of the game is on the display any more.
no_game_window() {
  last=$(xwininfo -root -tree 2>/dev/null | grep -E '"(Rudo|Orvex)"' | tr -s ' \n' ' ')
  [ -z "$last" ]
}
# Waits at most $1 s for the game to end by itself; its exit status in $code, "running" if it did not.
wait_for_end() {
  local end=$(($(date +%s%N) + $1 * 1000000000))
  while kill -0 "$game_pid" 2>/dev/null && [ "$(date +%s%N)" -lt "$end" ]; do sleep 0.05; done
  if kill -0 "$game_pid" 2>/dev/null; then
    code=running
    return
  fi
  code=0
  wait "$game_pid" || code=$?
  game_pid=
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

# Esc, then the process must end by itself with 0.
quit_with_escape() {
  # The game may close its window on the key press, before xdotool sends the release: xdotool then says
  # BadWindow. What counts is that the process ends by itself with 0.
  xdotool key --window "$win" Escape 2>>"$work/xdotool.log" || true
  local end=$(($(date +%s%N) + EXIT_WAIT * 1000000000))
  while kill -0 "$game_pid" 2>/dev/null && [ "$(date +%s%N)" -lt "$end" ]; do sleep 0.1; done
  if kill -0 "$game_pid" 2>/dev/null; then
    last=
    fail "the game was still running $EXIT_WAIT s after Esc"
  fi
  local code=0
  wait "$game_pid" || code=$?
  game_pid=
  last=
  [ "$code" -eq 0 ] || fail "Esc ended the game with exit code $code, not 0"
  ok "Esc ended the game with exit code 0"
}

# --- The regions read back, as drawing-area rectangles X Y W H.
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
crash_shown_at() {  # the last explosion picture at ($1,$2); with $3 = landing also the ship standing there
  ending="the last explosion picture"
  shows_picture "$1" "$2" "$assets/qor7.bmp" && return 0
  [ "${3:-}" = landing ] || return 1
  local blast=$last
  ending="the landed ship"
  shows_picture "$1" "$2" "$assets/qor0.bmp" && return 0
  last="$blast; $last"
  return 1
}

play() {
  start_game "$assets"
  find_and_place_window

  # The title screen.
  shot
  frame_drawn || fail "the frame lines are not whole"
  shows_picture 180 30 "$assets/qor0.bmp" || fail "the ship is not at (180,30) on the title screen"
  shows_picture 80 170 "$assets/qor10.bmp" || fail "the title picture is not at (80,170)"
  convert "$assets/qor8.bmp" -crop 500x19+0+3 +repage "$work/ground-low.png"
  # The pad may cover the top three rows of the ground strip; the rows under it are compared.
  shows_picture 0 521 "$work/ground-low.png" || fail "the ground strip is not at (0,518)"
  [ "$(yellow $SOUND_WORD)" -gt 0 ] || fail "no word after \"<S>ound\""
  local sound_off
  sound_off=$(signature $SOUND_WORD)
  mark_at_level 1 || fail "the level mark is not at level 1 on the title screen"
  [ "$(yellow $TITLE_LINE1)" -gt 0 ] || fail "no \"Press 1 or 2\" at (200,80)"
  [ "$(yellow $TITLE_LINE2)" -gt 0 ] || fail "no \"Press Space to begin...\" at (200,110)"
  [ "$(yellow $SPEED_NUMBER)" -gt 0 ] || fail "no speed number at (390,300)"
  [ "$(yellow 320 303 60 32)" -gt 0 ] || fail "no \"Page Up\" / \"Page Dn\" labels at (320,303)"
  local speed_start
  speed_start=$(signature $SPEED_NUMBER)
  [ "$(yellow $RESULT_LINE)" = 0 ] || fail "there is text at (200,50) on the title screen"

  # The pad: found by its pixels between the picture and the ground, placed by its own non-black box.
  local pad_box own_box pad_x pad_y
  pad_box=$(convert "$work/area.png" -crop 500x88+0+430 +repage -fill white +opaque black -bordercolor black \
    -border 1 -format "%@" info: 2>/dev/null)
  own_box=$(convert "$assets/qor9.bmp" -fill white +opaque black -bordercolor black -border 1 -format "%@" info:)
  [[ $pad_box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no pad between rows 430 and 517 ($pad_box)"
  local pad_w=${BASH_REMATCH[1]} pad_left=${BASH_REMATCH[3]} pad_top=${BASH_REMATCH[4]}
  [[ $own_box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "cannot measure qor9.bmp ($own_box)"
  [ "$pad_w" = "${BASH_REMATCH[1]}" ] || fail "the pad is $pad_w px wide on screen, its picture ${BASH_REMATCH[1]}"
  pad_x=$((pad_left - BASH_REMATCH[3]))
  pad_y=$((pad_top - 1 + 430 - (BASH_REMATCH[4] - 1)))
  shows_picture "$pad_x" "$pad_y" "$assets/qor9.bmp" ||
    [ "$pad_y" -gt 506 ] || fail "the pad found at ($pad_x,$pad_y) is not the pad picture"
  ok "title screen: frame lines, ship at (180,30), picture, ground, sound word, mark at level 1, title texts,"\
" speed indicator, pad at ($pad_x,$pad_y)"
  if [ -n "${ORVEX_TITLE_SCREENSHOT:-}" ]; then
    cp "$work/area.png" "$ORVEX_TITLE_SCREENSHOT" || fail "cannot write $ORVEX_TITLE_SCREENSHOT"
    echo "title screen kept in $ORVEX_TITLE_SCREENSHOT"
  fi

  # Sound: S switches the word, a click on the box outline does nothing, a click inside switches it back.
  key s
  wait_until "$WAIT" "S did not change the word after \"<S>ound\"" sound_word_is_not "$sound_off"
  local sound_on
  sound_on=$(signature $SOUND_WORD)
  click 340 10
  key 2 # handled after the click: once the mark has moved, the click has been handled too
  wait_until "$WAIT" "2 did not move the level mark to level 2" mark_at_level 2
  sound_word_is "$sound_on" || fail "a click on the sound box outline changed the word"
  click 380 10
  wait_until "$WAIT" "a click inside the sound box did not bring the first word back" sound_word_is "$sound_off"
  ok "S and a click inside the sound box switch the word and back; a click on its outline does not"

  # Level: a click inside the level 1 box, a click inside the level 2 box, the key 1.
  click 450 10
  wait_until "$WAIT" "a click inside the level 1 box did not move the mark to level 1" mark_at_level 1
  click 481 10
  wait_until "$WAIT" "a click inside the level 2 box did not move the mark to level 2" mark_at_level 2
  key 1
  wait_until "$WAIT" "1 did not move the mark to level 1" mark_at_level 1
  ok "2 and 1 and clicks inside the level boxes move the level mark"

  # Speed: Page Down changes the number, Page Up brings the first one back.
  key Next
  wait_until "$WAIT" "Page Down did not change the speed number" speed_number_is_not "$speed_start"
  key Prior
  wait_until "$WAIT" "Page Up did not bring the speed number back" speed_number_is "$speed_start"
  ok "Page Down lowers the speed number and Page Up raises it back, on the title screen"

  # Space: the title texts and the picture are painted black and the ship falls.
  key space
  wait_until "$WAIT" "Space did not clear the title texts and picture" title_cleared
  ok "Space cleared the title texts and the picture"

  # In flight Page Down is ignored. S is sent after it: once the word has changed both keys have been handled,
  # and if the verdict is not on screen yet, Page Down came while the game was undecided.
  shot
  local speed_in_flight page_down_in_flight=no
  speed_in_flight=$(signature $SPEED_NUMBER)
  key Next
  key s
  wait_until "$WAIT" "S in flight did not change the word" sound_word_is_not "$sound_off"
  if ! result_shown; then
    page_down_in_flight=yes
    [ "$(signature $SPEED_NUMBER)" = "$speed_in_flight" ] || fail "Page Down in flight changed the speed indicator"
  else
    echo "note: the verdict came before Page Down was handled; the in-flight check of Page Down is left out"
  fi
  key s
  wait_until "$WAIT" "S did not switch the sound back" sound_word_is "$sound_off"

  # The free fall ends in a verdict at (200,50) and the explosion where the ship stopped.
  wait_until "$FALL_WAIT" "the free fall brought no result text at (200,50)" result_shown
  local ship_y=500 landing=
  if [ $((pad_x - 50)) -lt 180 ] && [ 180 -lt $((pad_x + 75)) ]; then
    ship_y=$((pad_y - 26))
    landing=landing
  fi
  wait_until "$WAIT" "no explosion at (180,$ship_y) after the verdict" crash_shown_at 180 "$ship_y" "$landing"
  ok "the free fall ended with the result text at (200,50) and $ending at (180,$ship_y)"
  if [ "$page_down_in_flight" = yes ]; then
    speed_number_is "$speed_start" || fail "the verdict shows another speed number: Page Down in flight was taken"
    ok "Page Down in flight was ignored: the verdict shows the starting speed number"
  fi

  # After the verdict Page Down acts again; Page Up pressed often slows the next game down for the next check.
  key Next
  wait_until "$WAIT" "Page Down after the verdict did not change the speed number" speed_number_is_not "$speed_start"
  ok "Page Down after the verdict changes the speed number"
  local speed_lowered
  speed_lowered=$(signature $SPEED_NUMBER)
  xdotool key --window "$win" --repeat 45 --delay 1 Prior 2>>"$work/xdotool.log" || fail "xdotool could not send Page Up"
  wait_until "$WAIT" "Page Up after the verdict did not change the speed number" speed_number_is_not "$speed_lowered"

  # Space after the verdict: a new game on a cleared field.
  key space
  wait_until "$WAIT" "Space after the verdict did not clear the result texts" result_cleared
  frame_drawn || fail "the new game has no frame lines"
  sound_word_is "$sound_off" || fail "the new game's status line does not show the sound word"
  mark_at_level 1 || fail "the new game's status line does not show the mark at level 1"
  ok "Space after the verdict started a new game on a cleared field with the status line redrawn"

  quit_with_escape
  if [ -s "$work/err" ]; then
    last=
    fail "the game wrote to stderr"
  fi
  ok "nothing on stderr"
}

missing_pictures() {
  mkdir "$work/empty"
  start_game "$work/empty"
  find_box
  ok "an error box titled Rudo is open"
  poll "$WAIT" "the box shows no text" box_text_shown
  ok "the box shows its message: $last"
  local first_line
  first_line=$(head -n 1 "$work/err")
  [ "$first_line" = "Rudo: Cannot open file qor0.bmp." ] ||
    fail "stderr does not start with \"Rudo: Cannot open file qor0.bmp.\": \"$first_line\""
  ok "the message \"Cannot open file qor0.bmp.\" went to stderr"
  [ -z "$(xdotool search --name '^Orvex$' 2>/dev/null)" ] || fail "the game window is open while the box is"

  xdotool key --window "$box" Return 2>>"$work/xdotool.log" || true  # the box may be gone before the release
  find_and_place_window
  box_on_screen && fail "the error box is still open after Return"
  ok "Return closed the box and the game window opened with its frame lines"
  quit_with_escape
}

# The window moved to X Y and back where it was: what went off screen is exposed when it comes back.
move_away_and_back() {
  move_window "$1" "$2"
  move_window "$AREA_X" "$AREA_Y"
}
# The screenshot agrees with the picture FILE outside the ship's columns 180 to 229 (it falls there, no drift).
same_beside_the_ship() {
  local left right
  left=$(pixels_changed "$1" 180x550+0+0)
  right=$(pixels_changed "$1" 270x550+230+0)
  last="pixels changed left of the ship: $left, right of it: $right; title lines: $(yellow $TITLE_LINE1) and"\
" $(yellow $TITLE_LINE2) yellow pixels"
  [ "$left" = 0 ] && [ "$right" = 0 ]
}
# How many pixels of the region GEOMETRY differ between the screenshot and the picture FILE.
pixels_changed() {
  convert "$work/area.png" -crop "$2" +repage "$work/now-part.png"
  convert "$1" -crop "$2" +repage "$work/then-part.png"
  compare -metric AE "$work/now-part.png" "$work/then-part.png" null: 2>&1
}
title_shown() {
  local l1 l2 left right
  measure_title
  [ "$l1" -gt 0 ] && [ "$l2" -gt 0 ] && [ "$left" -gt 0 ] && [ "$right" -gt 0 ]
}
still_in_flight() {
  result_shown && fail "the flight ended before the check was done (the game ran too fast for it)"
  return 0
}

repaint() {
  start_game "$assets"
  find_and_place_window
  # The slowest game, on level 2, and a ship held against the top limit by many thrusts: a flight of seconds.
  xdotool key --window "$win" --repeat 45 --delay 1 Prior 2>>"$work/xdotool.log" || fail "xdotool could not send Page Up"
  key 2
  wait_until "$WAIT" "2 did not move the level mark to level 2" mark_at_level 2
  key space
  wait_until "$WAIT" "Space did not clear the title texts and picture" title_cleared
  xdotool key --window "$win" --repeat 60 --delay 1 Up 2>>"$work/xdotool.log" || fail "xdotool could not send Up"
  # The picture beside the ship's columns, kept to compare with: the thrusts change only those columns.
  wait_until "$WAIT" "the frame lines are not whole in flight" frame_drawn
  cp "$work/area.png" "$work/flight.png"

  # Columns 450 to 499 go off the right edge of the 1024 pixel wide screen, and come back.
  move_away_and_back $((1024 - 450)) "$AREA_Y"
  # The uncovered sliver shows again what it showed (it holds frame lines and the level 2 box), and nothing
  # else has changed: the title texts and picture, which a repaint draws, stay away.
  wait_until "$WAIT" "after a sliver was uncovered the picture is not as before" same_beside_the_ship "$work/flight.png"
  still_in_flight
  # Nothing to wait for: this checks that no later repaint of the whole window (which would bring the title
  # texts back) follows the sliver's during this time.
  sleep 0.3
  shot
  same_beside_the_ship "$work/flight.png" || fail "the picture changed after the sliver was repainted"
  still_in_flight
  [ "$(yellow 450 20 50 1)" = 50 ] || fail "the frame line in the sliver is not whole"
  ok "in flight, uncovering columns 450 to 499 repainted only them: the title texts stayed away"

  # The right and the bottom edge at once (columns 450 to 499, rows 500 to 549): two rectangles, whose
  # surrounding rectangle would be the whole window.
  move_away_and_back $((1024 - 450)) $((768 - 500))
  wait_until "$WAIT" "after the right and bottom edges were uncovered the picture is not as before" \
    same_beside_the_ship "$work/flight.png"
  still_in_flight
  [ "$(yellow 0 540 500 1)" = 500 ] || fail "the lower frame line is not whole after the edges were uncovered"
  ok "in flight, uncovering the right and bottom edges repainted only them"

  # Wholly off screen and back: the whole window is repainted, the title texts and picture come back.
  move_away_and_back 1100 "$AREA_Y"
  wait_until "$WAIT" "the whole window uncovered did not bring back the title texts and picture" title_shown
  still_in_flight
  frame_drawn || fail "the frame lines are not whole after the whole window was uncovered"
  ok "in flight, uncovering the whole window rebuilt it, the title texts and picture included"
  quit_with_escape
}

close_by_window_manager() {
  local closer=${ORVEX_CLOSE_REQUEST:-}
  [ -x "$closer" ] || fail "ORVEX_CLOSE_REQUEST names no program that asks a window to close"
  start_game "$assets"
  find_and_place_window
  key space
  wait_until "$WAIT" "Space did not clear the title texts and picture" title_cleared
  "$closer" "$win" 2>>"$work/xdotool.log" || fail "the close request could not be sent"
  local end=$(($(date +%s%N) + EXIT_WAIT * 1000000000))
  while kill -0 "$game_pid" 2>/dev/null && [ "$(date +%s%N)" -lt "$end" ]; do sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && fail "the game was still running $EXIT_WAIT s after the close request"
  local code=0
  wait "$game_pid" || code=$?
  game_pid=
  last=
  [ "$code" -eq 0 ] || fail "closing the window ended the game with exit code $code, not 0"
  [ -s "$work/err" ] && fail "the game wrote to stderr"
  ok "closing the window in flight, as a window manager asks, ended the game with exit code 0"
}

# The other window tests source this file for its X server and helpers, and run checks of their own.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0
box_signal() {  # $1: TERM, INT or KILL
  mkdir "$work/empty"
  start_game "$work/empty"
  find_box
  poll "$WAIT" "the box shows no text" box_text_shown
  local sent_ns
  sent_ns=$(date +%s%N)
  kill "-$1" "$game_pid"
  wait_for_end "$EXIT_WAIT"
  [ "$code" != running ] || fail "the game was still running $EXIT_WAIT s after SIG$1 with its error box open"
  local took=$((($(date +%s%N) - sent_ns) / 1000000))
  if [ "$1" != KILL ]; then
    [ "$code" -eq 0 ] || fail "SIG$1 during the error box ended the game with exit code $code, not 0"
    ok "SIG$1 during the error box ended the game with exit code 0 after $took ms"
  else
    [ "$code" -eq 137 ] || fail "SIGKILL ended the game with status $code"
  fi
  poll "$WAIT" "a window of the game is still on the display after SIG$1" no_game_window
  ok "no window of the game is left on the display after SIG$1"
}

box_unavailable() {
  mkdir "$work/empty"
  printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$work/no-fonts.conf"
  FONTCONFIG_FILE="$work/no-fonts.conf" start_game "$work/empty"
  find_and_place_window
  [ -z "$(xwininfo -name Rudo 2>/dev/null)" ] || fail "an error box is open although no font can draw it"
  grep -qx "Rudo: Cannot open file qor0.bmp." "$work/err" || fail "stderr lacks the message"
  grep -q "^Rudo: the error box could not be shown: no font" "$work/err" || fail "stderr does not say why no box"
  ok "without any font the message and why no box could be shown went to stderr, and the game window opened"
  quit_with_escape
}

closed_streams() {  # $1: all, or stderr only (the display connection would take its number)
  mkdir "$work/empty"
  if [ "$1" = stderr ]; then
    (cd "$work/empty" && exec "$rudo" 2>&-) &
  else
    (cd "$work/empty" && exec "$rudo" <&- >&- 2>&-) &
  fi
  game_pid=$!
  find_box
  # The box's window is named before it is shown: keys are sent once it is on screen with its text.
  poll "$WAIT" "the box shows no text" box_text_shown
  xdotool key --window "$box" Return 2>>"$work/xdotool.log" || true
  find_and_place_window
  ok "with $1 of the standard streams closed the box came, Return closed it and the game window opened"
  quit_with_escape
}

cue_box_locale() {
  local folder
  folder="$work/$(printf 'caf\xe9')"
  mkdir "$folder"
  cp "$assets"/*.bmp "$assets/rudo00.wav" "$assets/rudo01.wav" "$folder/"
  # The locale is made here when the machine has not generated it (localedef, with the sources of the locales
  # package); without them the game still runs with LC_ALL set to a locale it cannot load.
  local locpath=
  if ! LC_ALL=tr_TR.ISO-8859-9 locale charmap 2>/dev/null | grep -qx ISO-8859-9; then
    mkdir "$work/locales"
    if localedef -i tr_TR -f ISO-8859-9 "$work/locales/tr_TR.ISO-8859-9" >/dev/null 2>&1; then
      locpath=$work/locales
    else
      echo "note: the locale tr_TR.ISO-8859-9 could not be made here (no locale sources); LC_ALL is set all the same"
    fi
  fi
  if [ -n "$locpath" ]; then
    [ "$(LOCPATH=$locpath LC_ALL=tr_TR.ISO-8859-9 locale charmap 2>/dev/null)" = ISO-8859-9 ] ||
      fail "the locale made for the test is not ISO-8859-9"
    LOCPATH=$locpath LC_ALL=tr_TR.ISO-8859-9 start_game "$folder"
  else
    LC_ALL=tr_TR.ISO-8859-9 start_game "$folder"
  fi
  find_and_place_window
  key s
  xdotool key --window "$win" --repeat 60 --delay 1 Next 2>>"$work/xdotool.log" || fail "xdotool could not send Page Down"
  key space
  find_box "$FALL_WAIT"
  ok "the free fall's missing cue brought the error box"
  poll "$WAIT" "the box shows no text" box_text_shown
  ok "the box shows its message under LC_ALL=tr_TR.ISO-8859-9: $last"
  grep -qF "Rudo: Couldn't open $folder/rudo02.wav." "$work/err" ||
    fail "stderr does not hold the message with the folder's own bytes"
  xdotool key --window "$box" Return 2>>"$work/xdotool.log" || true
  poll "$WAIT" "the box is still open after Return" no_box
  wait_until "$WAIT" "no result text at (200,50) after the box" result_shown
  ok "Return closed the box and the result screen is drawn"
  quit_with_escape
}
no_box() { ! box_on_screen; }

case $mode in
  play) play ;;
  missing-pictures) missing_pictures ;;
  repaint) repaint ;;
  close) close_by_window_manager ;;
  box-sigterm) box_signal TERM ;;
  box-sigint) box_signal INT ;;
  box-sigkill) box_signal KILL ;;
  box-unavailable) box_unavailable ;;
  closed-streams) closed_streams all ;;
  closed-stderr) closed_streams stderr ;;
  cue-box-locale) cue_box_locale ;;
  *) fail "unknown case $mode" ;;
esac
echo "all window checks of \"$mode\" passed in $((($(date +%s%N) - started_ns) / 1000000)) ms"
