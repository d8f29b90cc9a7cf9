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
# shellcheck source-path=SCRIPTDIR
set -u
rudo=$(realpath -e "$1" 2>/dev/null) || { echo "FAIL: no game program at $1"; exit 1; }
assets=$(realpath -e "$2" 2>/dev/null) || { echo "FAIL: no assets folder at $2"; exit 1; }
mode=${3:-play}


# shellcheck source=../support/window_session.sh
source "$(dirname "$(realpath "$0")")/../support/window_session.sh"
start_x_session 1024x768x24

# shellcheck source=../support/error_box.sh
source "$(dirname "$(realpath "$0")")/../support/error_box.sh"
# No window of the game is on the display any more.
no_game_window() {
  last=$(xwininfo -root -tree 2>/dev/null | grep -E '"(Rudo|Orvex)"' | tr -s ' \n' ' ')
  [ -z "$last" ]
}

SCRIPTS=$(dirname "$(realpath "$0")")/../screen/scripts
readonly SCRIPTS

# The rest pictures of the off-screen game's play of SCRIPT, in order, into the caller's rests array
# (rests[1] the first); two rest points alike in a row share one picture.
plan_rests() {
  rm -rf "$work/plan"
  mkdir "$work/plan" || fail "cannot make $work/plan"
  "$checker" plan "$1" "$work/plan" >"$work/seen" 2>&1 || { last=$(cat "$work/seen"); fail "no plan of $1"; }
  rests=("")
  local file
  while read -r file; do rests+=("$work/plan/$file"); done < <(sed -n 's/^rest //p' "$work/plan/plan" | uniq)
}
# The checks on a picture of the off-screen game: that game draws a fault of the game's own as the window does,
# so what a key or click must change is checked on its pictures too.
picture_shows() {
  local picture=$1
  shift
  "$checker" check "$picture" "$@" >"$work/seen" 2>&1 && return 0
  last=$(tr '\n' ' ' <"$work/seen")
  return 1
}

play() {
  local script=$SCRIPTS/play-free-fall.replay seed rests
  seed=$("$checker" seed "$script") || fail "$script has no seed"
  plan_rests "$script"
  # rests: 1 the title screen, 2 after S, 3 after the click on the sound box's outline and 2, 4 after the click
  # inside it, 5 to 7 the level clicks and 1, 8 and 9 Page Down and Page Up, 10 the verdict, 11 and 12 after it.
  [ "${#rests[@]}" = 13 ] || fail "the plan of $script has $((${#rests[@]} - 1)) rest pictures, not 12"
  picture_shows "${rests[2]}" "differs:sound_word=${rests[1]}" || fail "S did not change the word after \"<S>ound\""
  picture_shows "${rests[3]}" "same:sound_word=${rests[2]}" || fail "a click on the sound box outline changed the word"
  picture_shows "${rests[4]}" "same:sound_word=${rests[1]}" ||
    fail "a click inside the sound box did not bring the first word back"
  picture_shows "${rests[10]}" "same:sound_word=${rests[1]}" || fail "S twice in flight did not bring the first word back"
  ok "the off-screen game's pictures: S and a click inside the sound box switch the word, a click on its outline does not"

  ORVEX_RANDOM_SEED=$seed start_game "$assets"
  find_and_place_window
  # The title screen's checks of the script, waited for before it is kept.
  see all-yellow:frame_top all-yellow:frame_bottom bitmap:ship_start=qor0.bmp bitmap:title_picture=qor10.bmp \
    "text:title_line1:18=Press 1 or 2 " || fail "the title screen is not drawn"
  if [ -n "${ORVEX_TITLE_SCREENSHOT:-}" ]; then
    shot
    cp "$work/area.png" "$ORVEX_TITLE_SCREENSHOT" || fail "cannot write $ORVEX_TITLE_SCREENSHOT"
    echo "title screen kept in $ORVEX_TITLE_SCREENSHOT"
  fi
  play_script "$script"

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
# The picture beside the ship's columns 180 to 229 (it falls there, no drift) as in the picture FILE.
beside_the_ship_as() { echo "same:beside_ship_left=$1" "same:beside_ship_right=$1"; }
still_in_flight() {
  holds_now no-yellow:result_line ||
    fail "the flight ended before the check was done (the game ran too fast for it)"
}

repaint() {
  start_game "$assets"
  find_and_place_window
  # The slowest game, on level 2, and a ship held against the top limit by many thrusts: a flight of seconds.
  send_keys --repeat 45 --delay 1 Prior || fail "xdotool could not send Page Up"
  key 2
  wait_until "$WAIT" "2 did not move the level mark to level 2" yellow:mark_level2 no-yellow:mark_level1
  key space
  wait_until "$WAIT" "Space did not clear the title texts and picture" no-yellow:title_line1_beside_ship \
    no-yellow:title_line2_beside_ship no-ink:title_picture_left no-ink:title_picture_right
  send_keys --repeat 60 --delay 1 Up || fail "xdotool could not send Up"
  # The picture beside the ship's columns, kept to compare with: the thrusts change only those columns.
  wait_until "$WAIT" "the frame lines are not whole in flight" all-yellow:frame_top all-yellow:frame_bottom
  shot
  cp "$work/area.png" "$work/flight.png"
  local beside
  read -ra beside <<<"$(beside_the_ship_as "$work/flight.png")"

  # Columns 450 to 499 go off the right edge of the 1024 pixel wide screen, and come back.
  move_away_and_back $((1024 - 450)) "$AREA_Y"
  # The uncovered sliver shows again what it showed (it holds frame lines and the level 2 box), and nothing
  # else has changed: the title texts and picture, which a repaint draws, stay away.
  wait_until "$WAIT" "after a sliver was uncovered the picture is not as before" "${beside[@]}"
  still_in_flight
  # Nothing to wait for: this checks that no later repaint of the whole window (which would bring the title
  # texts back) follows the sliver's during this time.
  sleep 0.3
  holds_now "${beside[@]}" || fail "the picture changed after the sliver was repainted"
  still_in_flight
  holds_now all-yellow:right_edge_frame_top || fail "the frame line in the sliver is not whole"
  ok "in flight, uncovering columns 450 to 499 repainted only them: the title texts stayed away"

  # The right and the bottom edge at once (columns 450 to 499, rows 500 to 549): two rectangles, whose
  # surrounding rectangle would be the whole window.
  move_away_and_back $((1024 - 450)) $((768 - 500))
  wait_until "$WAIT" "after the right and bottom edges were uncovered the picture is not as before" "${beside[@]}"
  still_in_flight
  holds_now all-yellow:frame_bottom || fail "the lower frame line is not whole after the edges were uncovered"
  ok "in flight, uncovering the right and bottom edges repainted only them"

  # Wholly off screen and back: the whole window is repainted, the title texts and picture come back.
  move_away_and_back 1100 "$AREA_Y"
  wait_until "$WAIT" "the whole window uncovered did not bring back the title texts and picture" \
    yellow:title_line1_beside_ship yellow:title_line2_beside_ship ink:title_picture_left ink:title_picture_right
  still_in_flight
  holds_now all-yellow:frame_top all-yellow:frame_bottom ||
    fail "the frame lines are not whole after the whole window was uncovered"
  ok "in flight, uncovering the whole window rebuilt it, the title texts and picture included"
  quit_with_escape
}

close_by_window_manager() {
  local closer=${ORVEX_CLOSE_REQUEST:-}
  [ -x "$closer" ] || fail "ORVEX_CLOSE_REQUEST names no program that asks a window to close"
  start_game "$assets"
  find_and_place_window
  key space
  wait_until "$WAIT" "Space did not clear the title texts and picture" no-yellow:title_line1_beside_ship \
    no-yellow:title_line2_beside_ship no-ink:title_picture_left no-ink:title_picture_right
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
  wait_until "$WAIT" "no result text at (200,50) after the box" yellow:result_line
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
