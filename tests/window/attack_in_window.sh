#!/usr/bin/env bash
# The game in a real X window on a private Xvfb, under what other programs and the player do to it:
#
#   attack_in_window.sh RUDO ASSETS remap        under openbox, another program unmaps and maps the game's
#                                                window 1000 times: the game goes on and ends with Esc
#   attack_in_window.sh RUDO ASSETS box-flood    under openbox, a missing cue with the sound on, game after
#                                                game: 500 error boxes closed with Return, the game goes on
#   attack_in_window.sh RUDO ASSETS scale        ORVEX_SCALE=2: the 1000 x 1100 window shows the picture
#                                                without a GL driver loaded, also under an address-space
#                                                limit of 1 GB (not in a sanitizer build, whose shadow
#                                                memory needs terabytes of it)
#
# Each flood is a fixed count, within a deadline.
set -u
rudo=$(realpath -e "$1" 2>/dev/null) || { echo "FAIL: no game program at $1"; exit 1; }
assets=$(realpath -e "$2" 2>/dev/null) || { echo "FAIL: no assets folder at $2"; exit 1; }
mode=${3:-remap}

# Limits of the waits, in seconds: a sanitizer build on two busy cores needs many seconds where a quiet
# machine needs a tenth. A working game never reaches them.
readonly WAIT=45 FLOOD_WAIT=400
readonly REMAP_PAIRS=1000 BOXES=500

work=$(mktemp -d)
xvfb_pid=
game_pid=
wm_pid=
last=
started_ns=$(date +%s%N)
here=$(dirname "$(realpath "$0")")
source "$here/../support/game_process.sh"
source "$here/../support/xvfb.sh"
# Its waits (poll), the game window's search (find_window) and the keys (key) to it.
AREA_X=0 AREA_Y=0
source "$here/../support/screen.sh"
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; cleanup' EXIT

fail() {
  echo "FAIL: $1"
  [ -n "$last" ] && echo "  last seen: $last"
  if [ -s "$work/err" ]; then
    echo "  the game's stderr (last lines):"
    tail -n 8 "$work/err" | sed 's/^/    /'
  fi
  exit 1
}
ok() { echo "ok: $1 (at $((($(date +%s%N) - started_ns) / 1000000)) ms)"; }

for tool in Xvfb xwininfo xdotool xprop import convert openbox; do
  command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh --test installs it"
done

start_xvfb "$work" 1280x1200x24 || fail "no Xvfb could be started"
export DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY

game_running() {
  kill -0 "$game_pid" 2>/dev/null && return 0
  local code=0
  wait "$game_pid" || code=$?
  game_pid=
  last=
  fail "the game ended with exit code $code"
}

# Openbox manages the screen once its check window names itself and it has published its list of windows.
start_openbox() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  poll "$WAIT" "openbox did not start" openbox_ready
}
openbox_ready() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  last="openbox has not named its check window; it said: $(tail -n 2 "$work/openbox.log")"
  [ -n "$check" ] && xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # $check$" &&
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "^_NET_CLIENT_LIST("
}

start_game() {  # in the folder $1, stderr kept
  (cd "$1" && exec "$rudo") 2>"$work/err" &
  game_pid=$!
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
# The rows 20 and 540 of the picture (its frame lines) are yellow across, at scale $1, in a screenshot of $win.
frame_drawn_at_scale() {
  local scale=$1 top bottom
  import -silent -window "$win" "$work/win.png" 2>/dev/null || { last="no screenshot of the window"; return 1; }
  top=$(convert "$work/win.png" -crop "$((500 * scale))x1+0+$((20 * scale))" +repage -fill black \
    +opaque "rgb(255,255,0)" -fill white -opaque "rgb(255,255,0)" -format "%[fx:round(mean*w*h)]" info:)
  bottom=$(convert "$work/win.png" -crop "$((500 * scale))x1+0+$((540 * scale))" +repage -fill black \
    +opaque "rgb(255,255,0)" -fill white -opaque "rgb(255,255,0)" -format "%[fx:round(mean*w*h)]" info:)
  last="frame line rows: $top and $bottom yellow pixels of $((500 * scale))"
  [ "$top" = $((500 * scale)) ] && [ "$bottom" = $((500 * scale)) ]
}
# Without a window manager the window opens with its top above the screen: it is moved wholly on screen.
place_window() { poll "$WAIT" "the window could not be moved to (0,0)" moved_to_corner; }
moved_to_corner() {
  xwininfo -id "$win" 2>/dev/null | grep -q "Absolute upper-left Y:  0$" && return 0
  xdotool windowmove "$win" 0 0 2>/dev/null
  last="the window is not at (0,0)"
  return 1
}
# Esc, then the game must end by itself with 0.
quit_with_escape() {
  xdotool key --window "$win" Escape 2>/dev/null || true
  local end=$(($(date +%s%N) + WAIT * 1000000000))
  while kill -0 "$game_pid" 2>/dev/null && [ "$(date +%s%N)" -lt "$end" ]; do sleep 0.05; done
  kill -0 "$game_pid" 2>/dev/null && fail "the game was still running $WAIT s after Esc"
  local code=0
  wait "$game_pid" || code=$?
  game_pid=
  [ "$code" -eq 0 ] || fail "Esc ended the game with exit code $code, not 0"
  ok "Esc ended the game with exit code 0"
}

remap() {
  start_openbox
  start_game "$assets"
  find_window
  poll "$WAIT" "the window shows no frame lines" frame_drawn_at_scale 1
  # One pair to each xdotool, as a script of another program would do it; openbox frames the window anew at
  # every map and destroys the frame at every unmap.
  local done=0 end=$(($(date +%s%N) + FLOOD_WAIT * 1000000000))
  while [ "$done" -lt "$REMAP_PAIRS" ]; do
    [ "$(date +%s%N)" -ge "$end" ] && fail "only $done of $REMAP_PAIRS unmaps and maps in $FLOOD_WAIT s"
    xdotool windowunmap "$win" windowmap "$win" 2>/dev/null
    done=$((done + 1))
    kill -0 "$game_pid" 2>/dev/null || { echo "  after $done pairs"; game_running; }
  done
  ok "the window was unmapped and mapped $done times and the game runs"
  xdotool windowmap "$win" 2>/dev/null
  poll "$WAIT" "the window shows no frame lines after the flood" frame_drawn_at_scale 1
  ok "the window shows the game again"
  quit_with_escape
  grep -q "X Error" "$work/err" && fail "an X error was written to stderr"
  ok "nothing on stderr about X errors"
}

box_flood() {
  start_openbox
  mkdir "$work/folder"
  cp "$assets"/*.bmp "$assets/rudo00.wav" "$assets/rudo01.wav" "$work/folder/"
  start_game "$work/folder"
  find_window
  poll "$WAIT" "the window shows no frame lines" frame_drawn_at_scale 1
  # The sound on, the fastest ticks: the free fall's verdict plays the missing cue, whose error opens the box.
  key s
  xdotool key --window "$win" --repeat 60 --delay 1 Next 2>>"$work/xdotool.log" || fail "xdotool could not send Page Down"
  local n box=
  for ((n = 1; n <= BOXES; n++)); do
    key space
    [ -n "$box" ] || poll "$FLOOD_WAIT" "no error box came" box_found
    poll "$FLOOD_WAIT" "box $n did not come" box_up
    xdotool key Return 2>/dev/null || true  # as the keyboard sends it, to whichever window has the focus
    poll "$WAIT" "box $n did not close on Return" box_down
  done
  ok "$BOXES boxes came one after another and closed, and the game runs"
  quit_with_escape
  grep -q "X Error" "$work/err" && fail "an X error was written to stderr"
  [ "$(grep -c "Couldn't open .*/rudo02.wav\.$" "$work/err")" -eq "$BOXES" ] || fail "stderr holds not $BOXES messages"
  ok "stderr holds the $BOXES messages and no X error"
}
# The box is a window titled Rudo (a UTF-8 title only, which xwininfo reads); hidden between boxes, not destroyed.
box_found() {
  game_running
  box=$(xwininfo -name Rudo 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\) "Rudo"$/\1/p')
  last="no window named Rudo"
  [ -n "$box" ]
}
box_up() { game_running && last="box $n not on screen" && viewable "$box"; }
box_down() { game_running && last="box $n still on screen" && ! viewable "$box"; }

scale() {
  export ORVEX_SCALE=2
  start_game "$assets"
  find_window
  place_window
  poll "$WAIT" "the window shows no frame lines at scale 2" frame_drawn_at_scale 2
  local gl
  gl=$(grep -E 'libGL|libEGL|_dri\.so|libgallium' "/proc/$game_pid/maps" | awk '{print $6}' | sort -u | tr '\n' ' ')
  [ -z "$gl" ] || fail "the scaled window loaded a GL driver: $gl"
  ok "ORVEX_SCALE=2: the window shows the picture at scale 2 with no GL driver loaded"
  quit_with_escape
  if ldd "$rudo" | grep -q libasan; then
    echo "note: a sanitizer build: the run under an address-space limit is left out"
    return
  fi
  (ulimit -v 1048576 && cd "$assets" && exec "$rudo") 2>"$work/err" &
  game_pid=$!
  find_window
  place_window
  poll "$WAIT" "under a 1 GB address-space limit the window shows no frame lines at scale 2" frame_drawn_at_scale 2
  ok "under a 1 GB address-space limit the scaled window shows the picture"
  # Ended by SIGTERM: under the limit, an Esc sent at once after the first frame is lost (5 runs of 5 here;
  # one sent 3 s later ends the game with exit code 0); that is not what this case tries.
  stop_game
}

case $mode in
  remap) remap ;;
  box-flood) box_flood ;;
  scale) scale ;;
  *) fail "unknown case $mode (remap, box-flood or scale)" ;;
esac
echo "all checks of \"$mode\" passed in $((($(date +%s%N) - started_ns) / 1000000)) ms"
