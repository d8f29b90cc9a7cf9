#!/usr/bin/env bash
# Plays the Windows zip under Wine on a private Xvfb, as a player starts it (`wine rudo.exe` in the unpacked
# folder), with real key and mouse events, reading the screen back:
#   play_under_wine.sh ZIP TITLE.BMP DIR
# TITLE.BMP is the Linux build's first frame (web/test/desktop-reference.sh); DIR keeps Wine's prefix, the
# unpacked zip, the screenshots and the logs.
set -u
zip=$(realpath -e "$1") || exit 1
reference=$(realpath -e "$2") || exit 1
dir=$3
mkdir -p "$dir"
dir=$(realpath "$dir")
readonly WAIT=60 EXIT_WAIT=30
# The landing pad lies somewhere in rows 430 to 521 of the drawing area; those rows are not compared.
readonly PAD_ROWS="500x92+0+430"

export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export ORVEX_RANDOM_SEED=25
xvfb_pid=
game_pid=
last=
passed=0

cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "FAIL: $1"
  [ -n "$last" ] && echo "  last seen: $last"
  [ -s "$dir/rudo.err" ] && { echo "  the game's stderr:"; sed 's/^/    /' "$dir/rudo.err" | tail -n 20; }
  echo "$passed passed, 1 failed"
  exit 1
}
ok() {
  passed=$((passed + 1))
  echo "ok: $1"
}
# Runs CHECK until it holds, at most SECONDS; CHECK says what it saw in $last.
poll() {
  local seconds=$1 what=$2
  shift 2
  local end=$(($(date +%s) + seconds))
  until "$@"; do
    [ "$(date +%s)" -ge "$end" ] && fail "$what (waited $seconds s)"
    sleep 0.2
  done
}

for tool in wine wineserver Xvfb xdotool xwininfo import compare convert unzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh --wine installs it"
done

source "$(dirname "$0")/../../tests/support/xvfb.sh"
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

rm -rf "$dir/unpacked"
unzip -q "$zip" -d "$dir/unpacked" || fail "the zip does not unpack"
folder=$dir/unpacked/Rudo
[ -f "$folder/rudo.exe" ] || fail "the zip has no Rudo/rudo.exe"
ok "the zip unpacks into Rudo/ with rudo.exe"

start_game() {  # in the folder $1
  (cd "$1" && exec wine rudo.exe) >"$dir/rudo.out" 2>"$dir/rudo.err" &
  game_pid=$!
}
# The game's window, named Orvex, into $win.
window_exists() {
  kill -0 "$game_pid" 2>/dev/null || { last=; fail "the game ended without opening its window"; }
  win=$(xdotool search --name '^Orvex$' 2>/dev/null | head -n 1)
  last="no window named Orvex on the display yet"
  [ -n "$win" ]
}
# A screenshot of the window's drawing area (500 x 550) into $dir/area.png.
shot() {
  local size
  import -silent -window "$win" "$dir/area.png" 2>>"$dir/import.log" || { last="import failed"; return 1; }
  size=$(identify -format "%wx%h" "$dir/area.png")
  last="the window's picture is $size"
  [ "$size" = 500x550 ]
}
# The picture FILE equals the reference REF in every pixel outside the pad's rows.
same_but_pad() {
  local differing
  convert "$1" -fill black -draw "rectangle 0,430 499,521" "$dir/a-masked.png" &&
    convert "$2" -fill black -draw "rectangle 0,430 499,521" "$dir/b-masked.png" || return 1
  differing=$(compare -metric AE "$dir/a-masked.png" "$dir/b-masked.png" "$dir/difference.png" 2>&1)
  last="$differing pixels differ outside the pad's rows"
  [ "$differing" = 0 ]
}
first_frame_equal() { shot && same_but_pad "$dir/area.png" "$reference"; }

start_game "$folder"
poll "$WAIT" "no window named Orvex appeared" window_exists
ok "rudo.exe opened its window under Wine"
poll "$WAIT" "the first frame does not equal the Linux build's first frame" first_frame_equal
cp "$dir/area.png" "$dir/title-wine.png"
ok "the first frame equals the Linux build's in every pixel outside the pad's rows"

xdotool key --window "$win" Escape 2>/dev/null || true
end=$(($(date +%s) + EXIT_WAIT))
while kill -0 "$game_pid" 2>/dev/null && [ "$(date +%s)" -lt "$end" ]; do sleep 0.1; done
kill -0 "$game_pid" 2>/dev/null && fail "the game was still running $EXIT_WAIT s after Esc"
code=0
wait "$game_pid" || code=$?
game_pid=
[ "$code" -eq 0 ] || fail "Esc ended the game with exit code $code, not 0"
ok "Esc ended the game with exit code 0"

echo "$passed passed, 0 failed"
