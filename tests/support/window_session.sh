# The session of a test that plays the game in a real window (sourced by tests/window/*.sh): a private Xvfb,
# the window manager or compositor the test needs, the game started and ended, and what a failure shows.
#
# The caller sets rudo (the game program), assets (its files' folder) and mode (the case being run) before
# sourcing it, and runs under set -u. Sourcing it makes the scratch folder work, sets the EXIT trap that stops
# everything started here and removes work, and sources xvfb.sh, game_process.sh and screen.sh (whose waits,
# checker calls and window helpers the tests use; it needs ORVEX_SCREEN, the checker), with the drawing area at
# AREA_X AREA_Y and these limits, in seconds:
#   WAIT (any wait), FALL_WAIT (a free fall to its verdict), EXIT_WAIT (the game ending once asked to)
# They are limits, not waits: a sanitizer build on two busy cores needs many seconds where a quiet machine
# needs a tenth.
#
#   fail MESSAGE               says what failed, what the checker saw last ($last), keeps the last picture it
#                              read of the drawing area next to the test (rudo-window-MODE-failure.png, and
#                              the off-screen game's picture of a played script's rest point as
#                              rudo-window-MODE-expected.png), shows the game's stderr and what xdotool said,
#                              and ends the test with 1
#   ok MESSAGE                 one passed check, with the time since the start
#   start_x_session [SCREEN]   checks the tools and the program, starts the Xvfb (default 1024x768x24) and
#                              points DISPLAY and SDL (x11, no sound device) at it
#   start_openbox              openbox on it, waited for until it manages the windows that come (wm_pid)
#   start_weston W H           weston nested in it with an output of W x H, waited for until its socket and
#                              its window are there (weston_pid, runtime: its XDG_RUNTIME_DIR, socket: its name)
#   start_game FOLDER          the game started in FOLDER, its stderr kept in $work/err (game_pid)
#   start_other_program X Y    another program's window (xmessage, of x11-utils) at X Y on the screen, waited
#                              for until it is there (other: its window id, other_pid)
#   wait_for_end SECONDS       waits for the game to end by itself; its exit status in code, "running" if not
#   quit_with_escape           Esc to the game window, which must end the game with 0 within EXIT_WAIT
# shellcheck shell=bash source-path=SCRIPTDIR
: "${rudo:?}" "${mode:?}"
# shellcheck disable=SC2034 # read by screen.sh
readonly AREA_X=200 AREA_Y=100
# shellcheck disable=SC2034 # FALL_WAIT is read by screen.sh
readonly WAIT=45 FALL_WAIT=60 EXIT_WAIT=30

work=$(mktemp -d)
# the games the tests finish are kept here, never in the data folder of the one who runs them
export XDG_DATA_HOME="$work/data"
xvfb_pid=
game_pid=
wm_pid=
weston_pid=
other=
other_pid=
last=
started_ns=$(date +%s%N)

support_dir=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=../support/xvfb.sh
source "$support_dir/xvfb.sh"
# shellcheck source=../support/game_process.sh
source "$support_dir/game_process.sh"
# shellcheck source=../support/screen.sh
source "$support_dir/screen.sh"

end_session() {
  stop_game
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
  fi
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
  fi
  cleanup
}
trap end_session EXIT

fail() {
  echo "FAIL: $1"
  [ -n "$last" ] && echo "  last seen: $last"
  if [ -s "$work/area.png" ]; then
    cp "$work/area.png" "$PWD/rudo-window-$mode-failure.png" 2>/dev/null &&
      echo "  the last picture of the drawing area read: $PWD/rudo-window-$mode-failure.png"
  fi
  if [ -s "$work/expected.png" ]; then
    cp "$work/expected.png" "$PWD/rudo-window-$mode-expected.png" 2>/dev/null &&
      echo "  the off-screen game's picture there: $PWD/rudo-window-$mode-expected.png"
  fi
  if [ -s "$work/err" ]; then
    echo "  the game's stderr:"
    sed 's/^/    /' "$work/err"
  fi
  if [ -s "$work/xdotool.log" ]; then
    echo "  xdotool said:"
    sed 's/^/    /' "$work/xdotool.log" | tail -n 5
  fi
  exit 1
}
ok() { echo "ok: $1 (at $((($(date +%s%N) - started_ns) / 1000000)) ms)"; }

start_x_session() {
  local tool
  for tool in Xvfb xdpyinfo xwininfo xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh --test installs it"
  done
  [ -x "$rudo" ] || fail "$rudo is not a program"
  [ -x "$checker" ] || fail "ORVEX_SCREEN names no checker program (build/tests/screen/orvex_screen)"

  display=
  start_xvfb "$work" "${1:-1024x768x24}" || fail "no Xvfb could be started"
  export DISPLAY=$display
  unset WAYLAND_DISPLAY
  export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
  echo "Xvfb on $display"
}

# Without a window manager no X window can be made fullscreen.
start_openbox() {
  command -v openbox >/dev/null || fail "openbox is missing; scripts/install-deps.sh --test installs it"
  command -v xprop >/dev/null || fail "xprop is missing; scripts/install-deps.sh --test installs it"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  poll "$WAIT" "openbox did not start" wm_running
}
# Openbox has taken over the screen once it names its check window on the root, and that window names
# itself too. It then reads its theme, sets up the desktops and the windows already there, and last
# publishes its list of windows: from then on it manages the windows that come.
wm_running() {
  last="the root window has no _NET_SUPPORTING_WM_CHECK; openbox said: $(tail -n 2 "$work/openbox.log")"
  kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended: $last"
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$check" ] || return 1
  last="openbox's check window $check does not name itself yet"
  xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # $check$" || return 1
  last="openbox has not published its list of windows (_NET_CLIENT_LIST) yet"
  xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "^_NET_CLIENT_LIST("
}

# Weston's X11 backend gives it a keyboard and a pointer of the Xvfb's; its clients talk only Wayland to it.
start_weston() {
  command -v weston >/dev/null || fail "weston is missing; scripts/install-deps.sh --test installs it"
  runtime=$work/runtime
  mkdir -m 700 "$runtime" || fail "cannot make $runtime"
  socket=orvex-test-$$
  XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman --no-config --idle-time=0 \
    --width="$1" --height="$2" --socket="$socket" >"$work/weston.log" 2>&1 &
  weston_pid=$!
  poll "$WAIT" "weston did not open its output window" weston_ready
}
weston_ready() {
  last="weston said: $(tail -n 3 "$work/weston.log" | tr '\n' ' ')"
  kill -0 "$weston_pid" 2>/dev/null || fail "weston ended: $last"
  [ -S "$runtime/$socket" ] && xwininfo -root -tree 2>/dev/null | grep -q "\"Weston Compositor"
}

start_game() {
  (cd "$1" && exec "$rudo") 2>"$work/err" &
  game_pid=$!
}

start_other_program() {
  command -v xmessage >/dev/null || fail "xmessage is missing; scripts/install-deps.sh --test installs it"
  xmessage -geometry "+$1+$2" "another program" 2>>"$work/xdotool.log" &
  # shellcheck disable=SC2034 # the tests end it with kill "$other_pid"
  other_pid=$!
  poll "$WAIT" "the other program's window did not appear" other_window_exists
}
other_window_exists() {
  other=$(xdotool search --class Xmessage 2>>"$work/xdotool.log" | head -n 1)
  last="no window of xmessage yet"
  [ -n "$other" ]
}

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

quit_with_escape() {
  # The game may close its window on the key press, before xdotool sends the release: xdotool then says
  # BadWindow. What counts is that the process ends by itself with 0.
  send_keys Escape || true
  local code
  wait_for_end "$EXIT_WAIT"
  if [ "$code" = running ]; then
    last=
    fail "the game was still running $EXIT_WAIT s after Esc"
  fi
  last=
  [ "$code" -eq 0 ] || fail "Esc ended the game with exit code $code, not 0"
  ok "Esc ended the game with exit code 0"
}
