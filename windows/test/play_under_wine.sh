#!/usr/bin/env bash
# Plays the Windows zip under Wine on a private Xvfb, as a player starts it (`wine rudo.exe` in the unpacked
# folder), with real key and mouse events, reading the screen back through the checker:
#   play_under_wine.sh ZIP ORVEX_SCREEN DIR
# ORVEX_SCREEN is the checker (tests/screen/orvex_screen of the desktop build): it plays the scripts of
# tests/screen/scripts in the game's window, the seed of each given to the game through Wine's environment,
# and at every rest point waits until the window shows exactly the off-screen game's picture of the same
# script; it judges the message box's picture too. DIR keeps Wine's prefix, the unpacked zip, the pictures the
# checker kept when a wait gave up, and the logs.
#
# The cases, in turn: the window's icon as Wine shows it (the package's 32 and 16 px pictures), the title screen
# (title.replay), Page Down and Page Up on it (title-speed.replay) and Esc;
# one game (wine-game.replay: clicks on the sound and level boxes, Space, a free fall to the verdict, Space for a
# new game, Esc) with Wine's audio switched off (no sound device: silence, no box, and the game goes on); thrust
# with Up at level 1 and at level 2 (wine-thrust-level1.replay, wine-thrust-level2.replay); the game started
# from a copy of the folder without qor0.bmp (the system's message box with its text and icon, Return, the
# game's window); the game started from a copy without the loss's cue (the box after the verdict, Return, the
# game going on); the game started from a copy without its font (the system's box naming the file and the
# folder, Return, the game with blank texts); the kept games, with the user's local application data folder
# moved to one with a name beyond ASCII: a loss and a landing played, both kept there, `rudo.exe --records`
# listing the landing; last, the title screen again after the window is minimised and restored under openbox.
set -u
zip=$(realpath -e "$1") || exit 1
checker=$(realpath -e "$2") || exit 1
dir=$3
mkdir -p "$dir"
dir=$(realpath "$dir")
scripts=$(dirname "$(realpath "$0")")/../../tests/screen/scripts
scripts=$(realpath -e "$scripts") || exit 1
icons=$(dirname "$(realpath "$0")")/../../packaging/icons
icons=$(realpath -e "$icons") || exit 1
# Limits, not waits: Wine on two busy cores needs many seconds where a quiet machine needs one.
readonly WAIT=60 EXIT_WAIT=30

export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=
wm_pid=
game_pid=
watch_pid=
win=
box=
last=
passed=0
case_name=setup

cleanup() {
  [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "FAIL ($case_name): $1"
  [ -n "$last" ] && echo "  last seen: $last"
  [ -s "$dir/checker.out" ] && { echo "  the checker said:"; sed 's/^/    /' "$dir/checker.out" | tail -n 20; }
  [ -s "$dir/rudo.err" ] && { echo "  the game's stderr:"; sed 's/^/    /' "$dir/rudo.err" | tail -n 20; }
  [ -s "$dir/xdotool.log" ] && { echo "  xdotool said:"; sed 's/^/    /' "$dir/xdotool.log" | tail -n 5; }
  echo "$passed passed, 1 failed"
  exit 1
}
ok() {
  passed=$((passed + 1))
  echo "ok ($case_name): $1"
}
# poll SECONDS WHAT COMMAND...: runs the command until it succeeds; fails the case with WHAT once the time is up.
poll() {
  local end=$(($(date +%s) + $1)) what=$2
  shift 2
  until "$@"; do
    [ "$(date +%s)" -lt "$end" ] || fail "$what"
    sleep 0.1
  done
}
# The checker with its output kept for fail; run in the scripts' folder, where a script's references are.
check() {
  (cd "$scripts" && "$checker" "$@") >"$dir/checker.out" 2>&1
}

for tool in wine wineserver Xvfb xdotool xwininfo xprop unzip openbox; do
  command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh --wine installs it"
done

# shellcheck source=SCRIPTDIR/../../tests/support/xvfb.sh
source "$(dirname "$(realpath "$0")")/../../tests/support/xvfb.sh"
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

# Starts rudo.exe in the folder $1 with the seed of the script $2 (none: the game's own draws).
start_wine_game() {
  : >"$dir/xdotool.log"
  local seed=
  if [ -n "${2:-}" ]; then
    seed=$(cd "$scripts" && "$checker" seed "$2") || fail "the script $2 has no seed"
  fi
  (cd "$1" && ORVEX_RANDOM_SEED=$seed exec wine rudo.exe) >"$dir/rudo.out" 2>"$dir/rudo.err" &
  game_pid=$!
}
game_running() { kill -0 "$game_pid" 2>/dev/null || fail "the game ended"; }
# The game's window named Orvex, into $win.
orvex_window_exists() {
  game_running
  win=$(xdotool search --name '^Orvex$' 2>>"$dir/xdotool.log" | head -n 1)
  last="no window named Orvex on the display yet"
  [ -n "$win" ]
}
# Wine puts the window wholly on the screen itself: mapped, 500 x 550 inside, within the 1024 x 768 screen.
wine_window_placed() {
  local geometry x y
  geometry=$(xwininfo -id "$win" 2>/dev/null) || { last="xwininfo could not read the window $win"; return 1; }
  x=$(echo "$geometry" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)$/\1/p')
  y=$(echo "$geometry" | sed -n 's/^ *Absolute upper-left Y: *\(-*[0-9]*\)$/\1/p')
  last=$(echo "$geometry" | grep -E 'Absolute upper-left|Width|Height|Map State' | tr -s ' \n' ' ')
  echo "$geometry" | grep -q "Map State: IsViewable" && echo "$geometry" | grep -q "Width: 500$" &&
    echo "$geometry" | grep -q "Height: 550$" || return 1
  [ -n "$x" ] && [ -n "$y" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + 500)) -le 1024 ] &&
    [ $((y + 550)) -le 768 ]
}
place_window() {
  poll "$WAIT" "no window named Orvex appeared" orvex_window_exists
  poll "$WAIT" "the game's window is not wholly on the screen" wine_window_placed
}
# Plays the script in the game's window: every rest point the off-screen game's picture, every check held.
play() {
  last=
  check play "$1" --window "$win" --timeout "$WAIT" --keep "$dir" ||
    fail "the window did not play $1 as the off-screen game does"
  ok "$(tail -n 1 "$dir/checker.out")"
  : >"$dir/checker.out"
}
# Waits until the game has ended by itself after Esc, with exit code 0.
ended_with_zero() {
  local end=$(($(date +%s) + EXIT_WAIT)) code=0
  while kill -0 "$game_pid" 2>/dev/null && [ "$(date +%s)" -lt "$end" ]; do sleep 0.1; done
  last=
  kill -0 "$game_pid" 2>/dev/null && fail "the game was still running $EXIT_WAIT s after Esc"
  wait "$game_pid" || code=$?
  game_pid=
  [ "$code" -eq 0 ] || fail "Esc ended the game with exit code $code, not 0"
  ok "Esc ended the game with exit code 0"
}
quit_with_escape() {
  xdotool key --window "$win" Escape 2>>"$dir/xdotool.log" || true  # the window may be gone before the release
  ended_with_zero
}
# A window named Rudo (the message box) shown on the display, into $box.
box_exists() {
  box=$(xdotool search --name '^Rudo$' 2>>"$dir/xdotool.log" | head -n 1)
  last="no window named Rudo on the display"
  [ -n "$box" ] || return 1
  xwininfo -id "$box" 2>/dev/null | grep -q "Map State: IsViewable" || { last="the box $box is not shown"; return 1; }
}

title_screen() {
  case_name=title
  start_wine_game "$folder" title.replay
  place_window
  ok "rudo.exe opened its window under Wine, wholly on the screen"
  # Wine hands the window manager the icons at the system's large and small sizes (32 and 16 px at 96 DPI).
  case_name=icon
  check icon --window "$win" --timeout "$WAIT" "$icons/32x32/studio.moonworks.Orvex.png" \
    "$icons/16x16/studio.moonworks.Orvex.png" ||
    fail "the window's icon as Wine shows it is not the package's 32 and 16 px pictures"
  ok "$(tail -n 1 "$dir/checker.out")"
  case_name=title
  play title.replay
  case_name=title-speed
  play title-speed.replay
  quit_with_escape
}

# Openbox manages the windows that come once it has published its list of windows on the root.
openbox_managing() {
  kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended: $(tail -n 2 "$dir/openbox.log")"
  last="openbox has not published its list of windows (_NET_CLIENT_LIST) yet"
  xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "^_NET_CLIENT_LIST("
}
window_in_state() {
  last="the window $win is not $1: $(xwininfo -id "$win" 2>/dev/null | grep 'Map State')"
  xwininfo -id "$win" 2>/dev/null | grep -q "Map State: $1$"
}
# The window minimised and restored under a window manager (openbox): Wine drops its own copy of a minimised
# window's picture and asks the game to paint it again when it is restored, so that the title screen comes back
# only by the game's repaint on exposure. (A part uncovered by another window Wine draws again from its copy.)
restored_window() {
  case_name=restored
  openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  wm_pid=$!
  poll "$WAIT" "openbox did not start" openbox_managing
  start_wine_game "$folder" title.replay
  place_window
  play title.replay
  xdotool windowminimize "$win" 2>>"$dir/xdotool.log" || fail "xdotool could not minimise the window"
  poll "$WAIT" "the window was not minimised" window_in_state IsUnMapped
  xdotool windowmap "$win" 2>>"$dir/xdotool.log" || fail "xdotool could not restore the window"
  poll "$WAIT" "the window was not restored" window_in_state IsViewable
  last=
  check wait --window "$win" --timeout "$WAIT" --keep "$dir/restored.png" picture=title.replay ||
    fail "the restored window does not show the title screen again"
  ok "minimised and restored under openbox, the window shows the off-screen game's title screen again"
  quit_with_escape
  kill "$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
  wm_pid=
}

# A box must not open while the game plays: it is looked for all along, every fifth of a second (a box that
# opens stays until it is closed, so none is missed between looks; nothing announces one to wait for).
watch_for_boxes() {
  rm -f "$dir/box-seen"
  while :; do
    box_exists && echo "$box" >"$dir/box-seen"
    sleep 0.2
  done &
  watch_pid=$!
}
stop_watching() {
  kill "$watch_pid" 2>/dev/null
  wait "$watch_pid" 2>/dev/null
  watch_pid=
}

one_game() {
  case_name=game
  start_wine_game "$folder" wine-game.replay
  place_window
  watch_for_boxes
  play wine-game.replay
  ended_with_zero
  stop_watching
  last=
  [ -e "$dir/box-seen" ] && fail "a box named Rudo opened during the game (the silent cue must not bring one)"
  ok "with the sound on and no sound device no box opened: the game went on to a new game"
}

# A flight of the slowest game at each level, Up turning the falling ship back up (the scripts end with Esc).
thrust() {
  local level
  for level in 1 2; do
    case_name=thrust-level$level
    start_wine_game "$folder" "wine-thrust-level$level.replay"
    place_window
    play "wine-thrust-level$level.replay"
    ended_with_zero
  done
}

stderr_says() { tr -d '\r' <"$dir/rudo.err" | grep -qxF "$1"; }
box_exists_while_running() {
  kill -0 "$game_pid" 2>/dev/null || { last=; fail "the game ended without showing a box"; }
  box_exists
}
# A copy of the game's folder as $dir/$1 without its file $2 (a path inside it), and the copy's Windows path,
# as Wine gives it, into $folder_w.
copy_folder_without() {
  rm -rf "${dir:?}/$1"
  mkdir -p "$(dirname "$dir/$1")"
  if ! cp -r "$folder" "$dir/$1" || ! rm "$dir/$1/$2"; then
    fail "cannot copy the folder without ${2//\//\\}"
  fi
  folder_w=$(wine winepath -w "$dir/$1" 2>/dev/null | tr -d '\r')
  [ -n "$folder_w" ] || fail "winepath gives no Windows path for $dir/$1"
}
# The system's box $box judged by the checker (its text and its error icon; its last picture kept as $dir/$1
# when it does not show them), and the message $2 said on stderr too, then said as $3.
box_judged() {
  last=
  check message-box --window "$box" --timeout "$WAIT" --keep "$dir/$1" text icon ||
    fail "the box does not show its text and its error icon"
  ok "the box shows its message and the error icon: $(tail -n 1 "$dir/checker.out")"
  : >"$dir/checker.out"
  poll "$WAIT" "stderr does not say \"$2\"" stderr_says "$2"
  ok "$3"
}
missing_picture() {
  case_name=missing-picture
  local folder_w
  copy_folder_without no-ship qor0.bmp
  start_wine_game "$dir/no-ship"
  poll "$WAIT" "no message box named Rudo appeared" box_exists_while_running
  ok "the system's message box named Rudo is open"
  box_judged box.ppm "Rudo: Cannot open file qor0.bmp." \
    "the message \"Rudo: Cannot open file qor0.bmp.\" went to stderr too"
  [ -z "$(xdotool search --name '^Orvex$' 2>/dev/null)" ] || fail "the game's window is open while the box is"
  xdotool key --window "$box" Return 2>>"$dir/xdotool.log" || true  # the box may be gone before the release
  place_window
  check wait --window "$win" --timeout "$WAIT" --keep "$dir/no-ship.png" all-yellow:frame_top all-yellow:frame_bottom ||
    fail "the frame lines at rows 20 and 540 are not drawn"
  box_exists && fail "the box is still open after Return"
  ok "Return closed the box and the game's window is there with its frame lines"
  quit_with_escape
}

box_gone() {
  ! box_exists
}
# The game started from a copy of the folder without the loss's cue, rudo02.wav: with the sound on and the
# fastest speed (box-sound-on.replay), Space, and the ship lost in a free fall tries the cue: the system's box
# says so; Return closes it and the game goes on, its crash to the last frame, Page Up answered, Esc.
#   missing_cue CASE FOLDER: the copy is $dir/FOLDER (a path below $dir)
missing_cue() {
  case_name=$1
  local folder_w message
  copy_folder_without "$2" rudo02.wav
  message="Rudo: Couldn't open ${folder_w%\\}\\rudo02.wav."
  start_wine_game "$dir/$2" box-sound-on.replay
  place_window
  play box-sound-on.replay
  xdotool key --window "$win" space 2>>"$dir/xdotool.log" || fail "xdotool could not send Space"
  poll "$WAIT" "no message box named Rudo appeared after the loss" box_exists_while_running
  ok "the loss's missing cue brought the system's message box named Rudo"
  box_judged "$1-box.ppm" "$message" "the message \"$message\" went to stderr too"
  xdotool key --window "$box" Return 2>>"$dir/xdotool.log" || true  # the box may be gone before the release
  poll "$WAIT" "the box is still open after Return" box_gone
  game_running
  check wait --window "$win" --timeout "$WAIT" --keep "$dir/$1.png" "text:verdict_text:18=The ship was lost." \
    bitmap:ship_on_ground=qor7.bmp ||
    fail "after Return the verdict and the crash's last frame are not drawn"
  ok "Return closed the box and the game went on: the verdict drawn, the crash at its last frame"
  xdotool key --window "$win" Prior 2>>"$dir/xdotool.log" || fail "xdotool could not send Page Up"
  check wait --window "$win" --timeout "$WAIT" --keep "$dir/$1.png" "text:speed_number:23=    2" ||
    fail "Page Up after the box did not make the speed number 2"
  ok "Page Up after the box made the speed number 2"
  quit_with_escape
}
missing_font() {
  case_name=missing-font
  local folder_w message
  copy_folder_without no-font fonts/LiberationSansNarrow-Regular.ttf
  message="Rudo: The game's font is missing: the file fonts\\LiberationSansNarrow-Regular.ttf is not in the game's"
  message+=" folder ${folder_w%\\}\\. The texts stay blank until it is back: install Orvex again, or unpack its"
  message+=" zip again and start rudo.exe from there."
  start_wine_game "$dir/no-font"
  poll "$WAIT" "no message box named Rudo appeared" box_exists_while_running
  ok "the system's message box named Rudo is open"
  box_judged font-box.ppm "$message" \
    "the box's message names the file, the game's folder and how to restore it (on stderr too)"
  xdotool key --window "$box" Return 2>>"$dir/xdotool.log" || true  # the box may be gone before the release
  poll "$WAIT" "the box is still open after Return" box_gone
  place_window
  check wait --window "$win" --timeout "$WAIT" --keep "$dir/no-font.png" all-yellow:frame_top all-yellow:frame_bottom \
    no-yellow:title_line1_beside_ship no-yellow:title_line2_beside_ship no-ink:status_text ||
    fail "the game's window does not show its frame lines with blank texts"
  ok "Return closed the box and the game goes on: its frame lines drawn, its texts blank"
  quit_with_escape
}

# The kept games in the user's local application data, as Windows names that folder: here one whose name is
# beyond ASCII (the user's shell folder set so in the prefix's registry, as a user named so has it). A loss in a
# free fall (records-loss.replay, which then slows the game to 99 ms a tick), then the next game, whose pad lies
# under the ship, flown onto it by one Up a tick paced by the clock: both kept, each saying how it ended; Esc;
# `wine rudo.exe --records` lists the landing at its touchdown speed.
kept_games() {
  case_name=records
  local local_w='C:\users\Jürgen Ødegård\AppData\Local' shell='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
  LC_ALL=C.UTF-8 wine reg add "$shell\User Shell Folders" /v 'Local AppData' /t REG_EXPAND_SZ /d "$local_w" /f \
    >"$dir/reg.log" 2>&1 || fail "the local application data folder could not be set in the registry"
  kept=$(LC_ALL=C.UTF-8 wine winepath -u "$local_w\Orvex" 2>/dev/null | tr -d '\r')
  kept=${kept%/}
  [ -n "$kept" ] || fail "winepath gives no Unix path for $local_w"
  # the user's own folder is there, as on Windows; the game's is not yet
  rm -rf "$kept"
  mkdir -p "$(dirname "$kept")" || fail "cannot make $(dirname "$kept")"
  start_wine_game "$folder" records-loss.replay
  place_window
  play records-loss.replay
  poll "$WAIT" "the lost game was not kept in $kept" kept_is 1 1
  ok "the lost game is kept in $local_w\Orvex"
  local start next now i
  xdotool key --window "$win" space 2>>"$dir/xdotool.log" || fail "xdotool could not send Space"
  start=$(date +%s%N)
  for ((i = 8; i < 330; i++)); do
    next=$((start + i * 99000000 + 50000000))
    now=$(date +%s%N)
    [ "$now" -lt "$next" ] && sleep "$(printf '0.%09d' $((next - now)))"
    xdotool key --window "$win" Up 2>>"$dir/xdotool.log" || true
  done
  last=
  check wait --window "$win" --timeout "$WAIT" --keep "$dir/landed.png" yellow:result_line ||
    fail "the flight to the pad has no verdict"
  poll "$WAIT" "the landing was not kept in $kept" kept_is 2 1
  kept_is 1 1 || fail "the lost game is no longer kept as it was"
  ok "the landing is kept beside the lost game"
  quit_with_escape
  last=
  [ -s "$dir/rudo.err" ] && fail "the game wrote to stderr"
  [ -z "$(find "$kept" -mindepth 1 -name '.*')" ] || fail "a part is left in $kept: $(ls -A "$kept")"
  ok "the game said nothing on stderr, and left no part of a file"
  local touchdown speed table
  touchdown=$(sed -n 's/^# touchdown //p' "$(grep -lx '# outcome 2' "$kept"/*.replay)")
  speed=$(printf '%.2f' "$touchdown")
  (cd "$folder" && wine rudo.exe --records) >"$dir/records.out" 2>"$dir/rudo.err" ||
    fail "rudo.exe --records failed: $(cat "$dir/records.out")"
  table=$(tr -d '\r' <"$dir/records.out")
  [ -s "$dir/rudo.err" ] && fail "rudo.exe --records wrote to stderr"
  last=$table
  printf '%s\n' "$table" | grep -Eq "^1\.  +$speed  " || fail "rudo.exe --records does not list the landing at $speed"
  printf '%s\n' "$table" | grep -qF "(kept in $local_w\Orvex)" || fail "rudo.exe --records names another folder"
  ok "rudo.exe --records lists the landing at $speed, kept in $local_w\Orvex"
}
# The kept games in the folder $kept whose verdict was the outcome given (1 lost, 2 landed): as many as given.
kept_is() {  # OUTCOME COUNT
  local n=0 file
  for file in "$kept"/*.replay; do
    [ -f "$file" ] && grep -qx "# outcome $1" "$file" && n=$((n + 1))
  done
  last="$n kept games with outcome $1 in $kept: $(find "$kept" -mindepth 1 -printf "%f " 2>/dev/null)"
  [ "$n" -eq "$2" ]
}

title_screen
one_game
thrust
missing_picture
missing_cue missing-cue no-cue
# The same from a folder whose names are not ASCII (a player's folder in their own language): the game's files
# found in it (every rest point drawn from them as the off-screen game draws it) and the box's message naming
# the folder as Windows spells it.
missing_cue non-ascii-folder "Spiele Ünïcødé ✓/no-cue"
missing_font
kept_games
restored_window  # last, as Wine treats the windows that come after as a window manager's

echo "$passed passed, 0 failed"
