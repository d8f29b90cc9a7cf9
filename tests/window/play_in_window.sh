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
ending=

source "$(dirname "$(realpath "$0")")/../support/window_session.sh"
start_x_session

source "$(dirname "$(realpath "$0")")/../support/error_box.sh"
# No window of the game is on the display any more.
no_game_window() {
  last=$(xwininfo -root -tree 2>/dev/null | grep -E '"(Rudo|Orvex)"' | tr -s ' \n' ' ')
  [ -z "$last" ]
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
  send_keys --repeat 45 --delay 1 Prior || fail "xdotool could not send Page Up"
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
  send_keys --repeat 45 --delay 1 Prior || fail "xdotool could not send Page Up"
  key 2
  wait_until "$WAIT" "2 did not move the level mark to level 2" mark_at_level 2
  key space
  wait_until "$WAIT" "Space did not clear the title texts and picture" title_cleared
  send_keys --repeat 60 --delay 1 Up || fail "xdotool could not send Up"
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
  local code
  wait_for_end "$EXIT_WAIT"
  [ "$code" = running ] && fail "the game was still running $EXIT_WAIT s after the close request"
  last=
  [ "$code" -eq 0 ] || fail "closing the window ended the game with exit code $code, not 0"
  [ -s "$work/err" ] && fail "the game wrote to stderr"
  ok "closing the window in flight, as a window manager asks, ended the game with exit code 0"
}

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
  send_keys --repeat 60 --delay 1 Next || fail "xdotool could not send Page Down"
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
