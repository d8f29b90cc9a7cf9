#!/usr/bin/env bash
# A sound server that goes away and comes back, or starts after the game: the game goes on silent meanwhile, and
# the next cue once the server is there reaches its sink.
#
#   server_restarts.sh KIND CASE PLAYER FINDER ASSETS WORK
#
# KIND is pipewire or pulseaudio; PLAYER is orvex_cue_player, FINDER find_cues.py. CASE is one of
#   idle   the server killed while the device is closed, a cue played without it, the server started again
#   open   the server killed while the device is open (a cue loaded keeps it so), started again, a cue played
#   late   the game started with no server, a cue played, then the server started
set -euo pipefail
kind=$1 case=$2 player=$3 finder=$4 assets=$5 work=$6
rm -rf "$work"
mkdir -p "$work"
# shellcheck source=servers.sh
. "$(dirname "$0")/servers.sh"

recorder='' player_pid=''
cleanup() {
  [ -z "$recorder" ] || kill -TERM "$recorder" 2>/dev/null
  [ -z "$player_pid" ] || kill -TERM "$player_pid" 2>/dev/null
  stop_server
}
trap cleanup EXIT

fail() {
  echo "$kind, $case: $*" >&2
  [ ! -s "$work/player.out" ] || sed 's/^/  player: /' "$work/player.out" >&2
  [ ! -s "$work/player.err" ] || sed 's/^/  player stderr: /' "$work/player.err" >&2
  exit 1
}

for tool in parec pactl /usr/bin/python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps.sh --sound-servers"
done

rate=22050
# Records the sink's monitor into NAME.raw, once it gives samples, at the cues' own format.
record() {
  parec -d "$monitor" --format=s16le --rate=$rate --channels=1 --latency-msec=20 >"$work/$1.raw" &
  recorder=$!
  local until=$((SECONDS + 30))
  while [ ! -s "$work/$1.raw" ]; do
    [ $SECONDS -lt $until ] || fail "the monitor gives no samples"
    sleep 0.05
  done
}
stop_recording() {
  kill -TERM "$recorder" 2>/dev/null || true
  wait "$recorder" 2>/dev/null || true
  recorder=
}
# Checks that the cues found in NAME.raw are those given, in order.
heard() {
  local name=$1 expected=$2 found
  found=$(/usr/bin/python3 "$finder" "$work/$name.raw" $rate "$assets"/rudo0[0-2].wav | tee "$work/$name.found" |
    awk '{print $2}' | paste -sd' ')
  [ "$found" = "$expected" ] || fail "the sink heard ${found:-nothing} in $name; expected ${expected:-nothing}"
}

# Waits until the cues found in NAME.raw are those given, in order: the server's buffer reaches the monitor some
# time after the game has played it.
heard_soon() {
  local until=$((SECONDS + 30))
  until [ "$(/usr/bin/python3 "$finder" "$work/$1.raw" $rate "$assets"/rudo0[0-2].wav | awk '{print $2}' |
    paste -sd' ')" = "$2" ]; do
    [ $SECONDS -lt $until ] || heard "$@"
    sleep 0.1
  done
}

# The player takes its steps from a pipe, written through descriptor 4, which no other program may hold: the
# player ends when it is closed. step waits until it has done one, and fails when it ended.
mkfifo "$work/steps"
done_steps=0
step() {
  echo "$1" >&4
  done_steps=$((done_steps + 1))
  local until=$((SECONDS + 60))
  while [ "$(grep -c '^done ' "$work/player.out" || true)" -lt $done_steps ]; do
    kill -0 "$player_pid" 2>/dev/null || fail "the player ended at the step $1"
    [ $SECONDS -lt $until ] || fail "the step $1 did not end"
    sleep 0.05
  done
}
# ALSA is given an empty configuration, as on a machine without a sound card: where SDL falls back to it for want of
# a server, it must not play on this machine's own card instead of waiting for the test's server.
: >"$work/no-card.conf"
start_player() {
  ALSA_CONFIG_PATH=$work/no-card.conf SDL_VIDEODRIVER=dummy "$player" "$assets" - <"$work/steps" >"$work/player.out" 2>"$work/player.err" &
  player_pid=$!
  exec 4>"$work/steps"
}
end_player() {
  exec 4>&-
  local code=0
  wait "$player_pid" || code=$?
  player_pid=
  [ $code -eq 0 ] || fail "the player ended with exit code $code"
  ! grep -q '^reported' "$work/player.err" || fail "the game reported an error"
}

unset SDL_AUDIODRIVER
case $case in
  idle | open)
    start_server "$kind"
    record before
    start_player
    step S  # the sound switched on
    step rudo00.wav
    heard_soon before rudo00.wav
    if [ "$case" = idle ]; then
      step closed
      kill_server
      step rudo01.wav  # no server: silent, and the game goes on
    else
      step hold
      grep -q '^holding, device open' "$work/player.out" || fail "the device is not open while a cue is loaded"
      kill_server
    fi
    stop_recording
    start_server "$kind" 4>&-
    record after 4>&-
    step rudo02.wav
    [ "$case" = idle ] || step release
    ;;
  late)
    # the runtime folder exists, and nothing answers in it yet
    export XDG_RUNTIME_DIR=$work/run PULSE_SERVER=unix:$work/run/pulse/native
    mkdir -p "$XDG_RUNTIME_DIR"
    start_player
    step S
    step rudo01.wav
    step closed
    start_server "$kind" 4>&-
    record after 4>&-
    step rudo02.wav
    ;;
  *) fail "no such case" ;;
esac
step closed
stop_recording
end_player
heard after rudo02.wav
echo "$kind, $case: the next cue reached the sink once the server was back"
