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
what="$kind, $case"
rm -rf "$work"
mkdir -p "$work"
# shellcheck source=servers.sh
. "$(dirname "$0")/servers.sh"

need parec pactl /usr/bin/python3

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
