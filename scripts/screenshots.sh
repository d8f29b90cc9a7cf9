#!/usr/bin/env bash
# Makes the README's screenshots from the real game: plays it in a window on a private Xvfb with real key
# presses (xdotool) and keeps the window's 500 x 550 drawing area (read by tests/screen/orvex_screen) at six moments.
#
#   scripts/screenshots.sh [RUDO] [OUT]    RUDO: the game program (default build/rudo, built when missing)
#                                          OUT: the folder for the pictures (default docs/screenshots)
#
# It writes title-screen.png, flight.png (the ship thrusting on its way down), landing.png (a landing
# verdict), next-game-after-landing.png, crash-on-ground.png (the blast on the ground after a free fall) and
# next-game-after-crash.png; into docs/screenshots it also copies the title screen to docs/title-screen.png. The pads are made
# reproducible with ORVEX_RANDOM_SEED, so the landing can be flown by the clock: the first pad lies under
# the ship's start column, the second one far from it.
# shellcheck source-path=SCRIPTDIR
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
rudo=${1:-$root/build/rudo}
out=${2:-$root/docs/screenshots}

# The seed whose first pad (163,436) takes a ship falling in column 180, and whose second pad (350,477)
# leaves that column free for a fall to the ground.
readonly SEED=16
# WAIT is the limit of each wait, in seconds, sized for a busy machine; a working game is never waited for that long.
readonly AREA_X=200 AREA_Y=100 WAIT=45 TICK_MS=99 ATTEMPTS=3
# Each wait looks again after 0.05 s, twice as often as the tests: some pictures are of moments that pass.
POLL_SLEEP=0.05

work=$(mktemp -d)
# the games played for the pictures are kept there, not in the data folder of the one who runs this
export XDG_DATA_HOME="$work/data"
xvfb_pid=
game_pid=
win=

fail() {
  echo "screenshots: $1" >&2
  exit 1
}
export ORVEX_SCREEN=${ORVEX_SCREEN:-$root/build/tests/screen/orvex_screen}
# shellcheck source=../tests/support/game_process.sh
source "$root/tests/support/game_process.sh"
trap cleanup EXIT
# shellcheck source=../tests/support/screen.sh
source "$root/tests/support/screen.sh"

for tool in Xvfb xdpyinfo xwininfo xdotool convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh --test installs it"
done
if [ ! -x "$rudo" ]; then
  [ "$rudo" = "$root/build/rudo" ] || fail "no game program at $rudo"
  echo "building the game in $root/build"
  if ! { cmake -S "$root" -B "$root/build" >/dev/null && cmake --build "$root/build" --target rudo -j"$(nproc)" >/dev/null; }; then
    fail "the game could not be built"
  fi
fi
if [ ! -x "$ORVEX_SCREEN" ]; then
  echo "building the checker in $root/build"
  cmake --build "$root/build" --target orvex_screen -j"$(nproc)" >/dev/null || fail "the checker could not be built"
fi
rudo=$(realpath "$rudo")
mkdir -p "$out" || fail "cannot make $out"

# A private X server, on a display it picks itself.
# shellcheck source=../tests/support/xvfb.sh
source "$root/tests/support/xvfb.sh"
display=
start_xvfb "$work" || fail "no Xvfb could be started"
export DISPLAY=$display
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ORVEX_RANDOM_SEED=$SEED

keep() { cp "$work/area.png" "$out/$1" && echo "wrote $out/$1"; }
# Runs CHECK on fresh screenshots (one import each) until it holds, at most SECONDS; says what did not come.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  within "$seconds" on_one_screenshot "$@" || { echo "screenshots: $what (waited $seconds s)" >&2; return 1; }
}
# shellcheck disable=SC2317 # called through wait_for
on_one_screenshot() { take_area && "$@"; }
take_area() { "$checker" shoot "$work/area.png" --window "$win" >/dev/null 2>&1; }
# The screen checks on the last screenshot.
shows() { "$checker" check "$work/area.png" "$@" >/dev/null 2>&1; }
# The ship of a new game, drawn by its first ticks, somewhere in its column above the old game's pad.
# shellcheck disable=SC2317 # called through wait_for
ship_in_its_column() { shows ink:ship_column_above_pads; }
# True once the game has ended by itself.
game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }
# The thrust picture, flame and all, in the ship's column above the pad.
thrusting() { shows bitmap-in:ship_column_to_pad_of_seed_16=qor1.bmp; }

start_game() {
  (cd "$root/assets" && exec "$rudo") 2>"$work/err" &
  game_pid=$!
  within "$WAIT" orvex_window_exists || fail "the game window did not appear"
  # The game places its window at (240,-5) and paints it: then it is moved wholly on screen (no window manager).
  within "$WAIT" shown_at_start || { echo "screenshots: the window was not shown at its start place" >&2; return 1; }
  within "$WAIT" moved_to "$AREA_X" "$AREA_Y" || { echo "screenshots: the window did not move" >&2; return 1; }
  wait_for "$WAIT" "the frame lines are not drawn" shows all-yellow:frame_top all-yellow:frame_bottom
}

# Flies the first game down onto the pad below: a free fall to 2.0 (8 pixels a tick), then one thrust per
# tick, on the game's own clock, holds that speed down to the pad. Keeps a picture of the ship thrusting.
fly_to_the_pad() {
  local start i next now flight=no
  start=${EPOCHREALTIME/./}
  send_keys space
  for ((i = 8; i < 120; i++)); do
    # Flown by the clock: each thrust goes at its tick's time, which is what this sleep waits for.
    next=$((start + i * TICK_MS * 1000 + 30000))
    now=${EPOCHREALTIME/./}
    [ "$now" -lt "$next" ] && sleep "$(printf '0.%06d' $((next - now)))"
    send_keys Up
    # A screenshot and its measures take a tick or more on a busy machine (the flame's measure alone two):
    # the screen is read on every fourth tick only, and the thrusts between catch up with the clock.
    if ((i % 4 != 2)) || ! take_area; then continue; fi
    if [ "$flight" = no ] && [ "$i" -ge 22 ] && thrusting; then
      keep flight.png
      flight=yes
    fi
    shows yellow:result_line && break
  done
  [ "$flight" = yes ] || echo "screenshots: no picture of the ship thrusting was caught" >&2
  wait_for "$WAIT" "the flight ended in no verdict" shows yellow:result_line || return 1
  # A landing leaves the ship standing on the pad (not landed: this attempt is made again).
  wait_for "$WAIT" "the ship is not standing on the pad" shows bitmap:ship_on_pad_of_seed_16=qor0.bmp
}

play() {
  start_game || return 1
  wait_for "$WAIT" "no screenshot of the title screen" true && keep title-screen.png
  # The slowest game speed, 99 ms a tick: the flight is flown by the clock.
  send_keys --repeat 39 --delay 5 Prior
  # S twice after them: once the word has changed and come back, every Page Up has been handled too, and
  # the flight's clock starts with the game's.
  cp "$work/area.png" "$work/sound-off.png" || return 1
  send_keys s
  wait_for "$WAIT" "S did not change the sound word" shows "differs:sound_word=$work/sound-off.png" || return 1
  send_keys s
  wait_for "$WAIT" "S did not bring the sound word back" shows "same:sound_word=$work/sound-off.png" || return 1
  fly_to_the_pad || { echo "screenshots: the ship did not land" >&2; return 1; }
  keep landing.png

  send_keys space
  wait_for "$WAIT" "the second game did not start" shows no-yellow:result_line no-yellow:score_line no-yellow:press_space_line || return 1
  wait_for "$WAIT" "the second game's ship is not drawn" ship_in_its_column || return 1
  keep next-game-after-landing.png
  # A free fall in column 180 ends on the ground; the picture is taken while the fireball is largest.
  wait_for 20 "no fireball on the ground" shows bitmap:ship_on_ground=qor4.bmp || return 1
  keep crash-on-ground.png
  wait_for "$WAIT" "the blast did not end in its last frame" shows bitmap:ship_on_ground=qor7.bmp || return 1
  wait_for "$WAIT" "the crash brought no verdict" shows yellow:result_line || return 1
  send_keys space
  wait_for "$WAIT" "the third game did not start" shows no-yellow:result_line no-yellow:score_line no-yellow:press_space_line || return 1
  wait_for "$WAIT" "the third game's ship is not drawn" ship_in_its_column || return 1
  keep next-game-after-crash.png
  send_keys Escape
  local end=$(($(date +%s) + WAIT))
  while ! game_ended && [ "$(date +%s)" -lt "$end" ]; do sleep 0.1; done
  stop_game
}

for attempt in $(seq "$ATTEMPTS"); do
  if play; then
    if [ "$out" = "$root/docs/screenshots" ]; then
      cp "$out/title-screen.png" "$root/docs/title-screen.png" && echo "wrote $root/docs/title-screen.png"
    fi
    exit 0
  fi
  echo "screenshots: attempt $attempt failed, starting again" >&2
  stop_game
done
fail "no attempt got every screenshot"
