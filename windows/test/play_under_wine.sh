#!/usr/bin/env bash
# Plays the Windows zip under Wine on a private Xvfb, as a player starts it (`wine rudo.exe` in the unpacked
# folder), with real key and mouse events, reading the screen back:
#   play_under_wine.sh ZIP TITLE.BMP LINUX_RUDO ASSETS DIR
# TITLE.BMP is the Linux build's first frame (web/test/desktop-reference.sh), LINUX_RUDO that build's program
# and ASSETS its files: the same game is played with it on the same display, and the Windows build's verdict
# must look the same. DIR keeps Wine's prefix, the unpacked zip, the screenshots and the logs.
#
# The cases, in turn: the first frame and Esc; a game played with clicks on the sound and level boxes, Space
# and a free fall to the verdict, with Wine's audio switched off (no sound device: silence, and the game goes
# on to a new game); the game started from a copy of the folder without qor0.bmp (the system's message box,
# Return, the game's window).
set -u
zip=$(realpath -e "$1") || exit 1
reference=$(realpath -e "$2") || exit 1
linux_rudo=$(realpath -e "$3") || exit 1
assets=$(realpath -e "$4") || exit 1
dir=$5
mkdir -p "$dir"
dir=$(realpath "$dir")
# Limits, not waits: Wine on two busy cores needs many seconds where a quiet machine needs one.
readonly WAIT=60 FALL_WAIT=90 EXIT_WAIT=30
# The rows of the verdict's three texts (the result at y 50, the score at 80, "Press Space" at 110).
readonly VERDICT_ROWS="500x95+0+45"

export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export ORVEX_RANDOM_SEED=25
# screen.sh's scratch folder, and where the drawing area is on the screen (set once the window is found).
work=$dir
AREA_X=
AREA_Y=
xvfb_pid=
game_pid=
last=
passed=0
case_name=setup

cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "FAIL ($case_name): $1"
  [ -n "$last" ] && echo "  last seen: $last"
  [ -s "$dir/area.png" ] && cp "$dir/area.png" "$dir/failure-$case_name.png" &&
    echo "  last screenshot of the drawing area: $dir/failure-$case_name.png"
  [ -s "$dir/rudo.err" ] && { echo "  the game's stderr:"; sed 's/^/    /' "$dir/rudo.err" | tail -n 20; }
  [ -s "$dir/xdotool.log" ] && { echo "  xdotool said:"; sed 's/^/    /' "$dir/xdotool.log" | tail -n 5; }
  echo "$passed passed, 1 failed"
  exit 1
}
ok() {
  passed=$((passed + 1))
  echo "ok ($case_name): $1"
}

for tool in wine wineserver Xvfb xdotool xwininfo import compare convert identify unzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh --wine installs it"
done

support=$(dirname "$(realpath "$0")")/../../tests/support
source "$support/xvfb.sh"
source "$support/screen.sh"
display=
start_xvfb "$dir" 1024x768x24 || fail "no Xvfb could be started"
export DISPLAY=$display
echo "Xvfb on $display, Wine prefix $WINEPREFIX"

# A prefix of Wine's own, made once (its first start takes a while).
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine wineboot -i >"$dir/wineboot.log" 2>&1 || { cat "$dir/wineboot.log"; fail "wineboot could not make the prefix"; }
fi
# No sound device: Wine's audio drivers are switched off, so the game must stay silent and go on.
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d '' /f >"$dir/reg.log" 2>&1 || fail "wine reg add failed"
wine reg query 'HKCU\Software\Wine\Drivers' /v Audio >"$dir/reg-query.log" 2>&1 || fail "wine reg query failed"
tr -d '\r' <"$dir/reg-query.log" | grep -Eq '^ *Audio +REG_SZ *$' ||
  fail "Wine's audio drivers are not switched off: $(tr -d '\r' <"$dir/reg-query.log" | grep Audio)"
ok "Wine's audio drivers are switched off (HKCU\\Software\\Wine\\Drivers Audio is empty)"

rm -rf "$dir/unpacked"
unzip -q "$zip" -d "$dir/unpacked" || fail "the zip does not unpack"
folder=$dir/unpacked/Rudo
[ -f "$folder/rudo.exe" ] || fail "the zip has no Rudo/rudo.exe"
ok "the zip unpacks into Rudo/ with rudo.exe"

start_wine_game() {  # in the folder $1
  : >"$dir/xdotool.log"
  (cd "$1" && exec wine rudo.exe) >"$dir/rudo.out" 2>"$dir/rudo.err" &
  game_pid=$!
}
start_linux_game() {
  : >"$dir/xdotool.log"
  (cd "$assets" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec "$linux_rudo") >"$dir/rudo.out" 2>"$dir/rudo.err" &
  game_pid=$!
}
# Wine puts the window wholly on the screen itself; the drawing area is read back and clicked where it is.
wine_window_placed() {
  local geometry x y
  geometry=$(xwininfo -id "$win" 2>/dev/null) || { last="xwininfo could not read the window $win"; return 1; }
  x=$(echo "$geometry" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)$/\1/p')
  y=$(echo "$geometry" | sed -n 's/^ *Absolute upper-left Y: *\(-*[0-9]*\)$/\1/p')
  last=$(echo "$geometry" | grep -E 'Absolute upper-left|Width|Height|Map State' | tr -s ' \n' ' ')
  echo "$geometry" | grep -q "Map State: IsViewable" && echo "$geometry" | grep -q "Width: 500$" &&
    echo "$geometry" | grep -q "Height: 550$" || return 1
  [ -n "$x" ] && [ -n "$y" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + 500)) -le 1024 ] &&
    [ $((y + 550)) -le 768 ] || return 1
  AREA_X=$x
  AREA_Y=$y
}
# The game's window found and its drawing area on screen with the frame lines drawn.
place_window() {  # wine or linux
  if [ "$1" = wine ]; then
    find_window
    poll "$WAIT" "the game's window is not wholly on the screen" wine_window_placed
    wait_until "$WAIT" "the frame lines at rows 20 and 540 are not drawn" frame_drawn
  else
    AREA_X=200
    AREA_Y=100
    find_and_place_window
  fi
}
# Esc ends the game by itself with exit code 0.
quit_with_escape() {
  send_keys Escape || true  # the window may be gone before the key's release
  local end=$(($(date +%s) + EXIT_WAIT)) code=0
  while kill -0 "$game_pid" 2>/dev/null && [ "$(date +%s)" -lt "$end" ]; do sleep 0.1; done
  last=
  kill -0 "$game_pid" 2>/dev/null && fail "the game was still running $EXIT_WAIT s after Esc"
  wait "$game_pid" || code=$?
  game_pid=
  [ "$code" -eq 0 ] || fail "Esc ended the game with exit code $code, not 0"
  ok "Esc ended the game with exit code 0"
}
# A window named Rudo (the message box) on the display, into $box.
box_exists() {
  box=$(xdotool search --name '^Rudo$' 2>>"$dir/xdotool.log" | head -n 1)
  last="no window named Rudo on the display"
  [ -n "$box" ] || return 1
  xwininfo -id "$box" 2>/dev/null | grep -q "Map State: IsViewable" || { last="the box $box is not shown"; return 1; }
}
no_box() { ! box_exists; }
game_running() { kill -0 "$game_pid" 2>/dev/null || fail "the game ended"; }

# The first frame equals the Linux build's in every pixel outside the pad's rows (the pad lies somewhere in
# rows 430 to 521 of the drawing area, drawn at random).
same_but_pad() {
  local differing
  convert "$1" -fill black -draw "rectangle 0,430 499,521" "$dir/a-masked.png" &&
    convert "$2" -fill black -draw "rectangle 0,430 499,521" "$dir/b-masked.png" || return 1
  differing=$(compare -metric AE "$dir/a-masked.png" "$dir/b-masked.png" "$dir/difference.png" 2>&1)
  last="$differing pixels differ outside the pad's rows"
  [ "$differing" = 0 ]
}
first_frame_equal() { take_area && same_but_pad "$dir/area.png" "$reference"; }

first_frame() {
  case_name=first-frame
  start_wine_game "$folder"
  find_window
  ok "rudo.exe opened its window under Wine"
  poll "$WAIT" "the game's window is not wholly on the screen" wine_window_placed
  poll "$WAIT" "the first frame does not equal the Linux build's first frame" first_frame_equal
  cp "$dir/area.png" "$dir/title-wine.png"
  ok "the first frame equals the Linux build's in every pixel outside the pad's rows"
  quit_with_escape
}

# The verdict's three texts are drawn: the result, the touchdown speed and "Press Space" lines have ink.
verdict_shown() {
  local a b c
  a=$(yellow $RESULT_LINE)
  b=$(yellow $SCORE_LINE)
  c=$(yellow $PRESS_SPACE_LINE)
  last="yellow pixels in the result line: $a, the speed line: $b, the \"Press Space\" line: $c"
  [ "$a" -gt 0 ] && [ "$b" -gt 0 ] && [ "$c" -gt 0 ]
}

# One game in the program $1 (wine or linux): the sound box and the level boxes clicked, Space, the free fall
# to its verdict; the verdict's rows kept in $dir/verdict-$1.png; Space starts a new game; Esc.
play_game() {
  case_name=play-$1
  # This seed's first pad (x 137, y 478) lies under the falling ship: the verdict gives a touchdown speed.
  if [ "$1" = wine ]; then
    ORVEX_RANDOM_SEED=35 start_wine_game "$folder"
  else
    ORVEX_RANDOM_SEED=35 start_linux_game
  fi
  place_window "$1"
  shot
  local sound_off
  sound_off=$(signature $SOUND_WORD)
  [ "$(yellow $SOUND_WORD)" -gt 0 ] || fail "no word after \"<S>ound\" on the title screen"
  mark_at_level 1 || fail "the level mark is not at level 1 on the title screen"
  # A click inside the sound box switches the sound on: the word after "<S>ound" changes.
  click 380 10
  wait_until "$WAIT" "a click inside the sound box did not change the word after \"<S>ound\"" \
    sound_word_is_not "$sound_off"
  ok "a click inside the sound box changed the sound word"
  click 481 10
  wait_until "$WAIT" "a click inside the level 2 box did not move the mark to level 2" mark_at_level 2
  click 450 10
  wait_until "$WAIT" "a click inside the level 1 box did not move the mark to level 1" mark_at_level 1
  ok "clicks inside the level 2 and level 1 boxes moved the level mark"

  key space
  wait_until "$WAIT" "Space did not clear the title texts and picture" title_cleared
  ok "Space cleared the title texts and picture: the ship falls"
  wait_until "$FALL_WAIT" "the free fall brought no verdict" verdict_shown
  convert "$dir/area.png" -crop "$VERDICT_ROWS" +repage "$dir/verdict-$1.png"
  ok "the free fall ended in a verdict with its texts ($last)"
  # With the sound on the verdict plays its cue; without a device it is silent, and no box or end follows.
  game_running
  box_exists && fail "a box named Rudo opened at the verdict (the silent cue must not bring one)"
  sound_word_is_not "$sound_off" || fail "the sound word went back after the verdict"
  key space
  wait_until "$WAIT" "Space after the verdict did not start a new game on a cleared field" result_cleared
  frame_drawn || fail "the new game has no frame lines"
  game_running
  ok "with the sound on the game went on after the verdict: Space started a new game"
  quit_with_escape
}

# The message box's text is drawn: dark pixels right of its icon, above its button.
box_text_shown() {
  import -silent -window "$box" "$dir/box.png" 2>>"$dir/import.log" || { last="no screenshot of the box"; return 1; }
  local size w h n
  size=$(identify -format "%w %h" "$dir/box.png") || return 1
  read -r w h <<<"$size"
  n=$(convert "$dir/box.png" -crop "$((w - 56))x$((h - 50))+56+0" +repage -colorspace gray -threshold 50% \
    -negate -format "%[fx:round(mean*w*h)]" info:)
  last="the box is ${w}x$h with $n dark pixels in its text area"
  [ "$n" -gt 100 ]
}
# The error icon: red pixels in the box's left part.
box_icon_red() {
  local n
  n=$(convert "$dir/box.png" -crop 56x56+0+0 +repage -fx "r > 0.6 && g < 0.35 && b < 0.35" \
    -format "%[fx:round(mean*w*h)]" info:)
  last="$n red pixels in the box's left part"
  [ "$n" -gt 50 ]
}
stderr_says() { tr -d '\r' <"$dir/rudo.err" | grep -qxF "$1"; }

missing_picture() {
  case_name=missing-picture
  rm -rf "$dir/no-ship"
  cp -r "$folder" "$dir/no-ship" && rm "$dir/no-ship/qor0.bmp" || fail "cannot copy the folder without qor0.bmp"
  start_wine_game "$dir/no-ship"
  poll "$WAIT" "no message box named Rudo appeared" box_exists_while_running
  ok "the system's message box named Rudo is open"
  poll "$WAIT" "the box shows no text" box_text_shown
  ok "the box shows its message: $last"
  box_icon_red || fail "the box has no error icon"
  ok "the box has the error icon: $last"
  poll "$WAIT" "stderr does not say \"Rudo: Cannot open file qor0.bmp.\"" stderr_says "Rudo: Cannot open file qor0.bmp."
  ok "the message \"Rudo: Cannot open file qor0.bmp.\" went to stderr too"
  [ -z "$(xdotool search --name '^Orvex$' 2>/dev/null)" ] || fail "the game's window is open while the box is"
  xdotool key --window "$box" Return 2>>"$dir/xdotool.log" || true  # the box may be gone before the release
  place_window wine
  box_exists && fail "the box is still open after Return"
  ok "Return closed the box and the game's window is there with its frame lines"
  quit_with_escape
}
box_exists_while_running() {
  kill -0 "$game_pid" 2>/dev/null || { last=; fail "the game ended without showing a box"; }
  box_exists
}

first_frame
play_game linux
play_game wine
case_name=verdict
differing=$(compare -metric AE "$dir/verdict-wine.png" "$dir/verdict-linux.png" "$dir/verdict-difference.png" 2>&1)
last=
[ "$differing" = 0 ] || fail "the verdict's rows differ from the Linux build's in $differing pixels\
 ($dir/verdict-wine.png, $dir/verdict-linux.png, $dir/verdict-difference.png)"
ok "the verdict's rows equal the Linux build's verdict of the same game in every pixel"
missing_picture

echo "$passed passed, 0 failed"
