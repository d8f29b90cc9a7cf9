#!/usr/bin/env bash
# The game's cues reach a real sound server's sink as their own samples, and none with the sound off.
#
#   cues_reach_sink.sh KIND PLAYER FINDER ASSETS WORK [SLOW]
#
# KIND is pipewire or pulseaudio; PLAYER is orvex_cue_player, FINDER find_cues.py. SLOW names the library
# preloaded into the player (stall_reads.cpp) that makes each read of rudo02.wav take 150 ms.
set -euo pipefail
kind=$1 player=$2 finder=$3 assets=$4 work=$5 slow=${6:-}
what=$kind
rm -rf "$work"
mkdir -p "$work"
# shellcheck source=servers.sh
. "$(dirname "$0")/servers.sh"

need parec pactl /usr/bin/python3
start_server "$kind"
record monitor
unset SDL_AUDIODRIVER
preload=()
if [ -n "$slow" ]; then
  # The sanitizers' runtime wants to come first among the libraries; the preloaded one comes before it.
  preload=(env "LD_PRELOAD=$slow" "ORVEX_STALL_FILE=$assets/rudo02.wav" ORVEX_SLOW_MS=150
    "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
fi
# Every cue with the sound on, then a landing with the sound off, then the sound on again.
SDL_VIDEODRIVER=dummy "${preload[@]}" "$player" "$assets" S rudo00.wav rudo01.wav rudo02.wav S rudo00.wav S rudo01.wav \
  >"$work/player.out" 2>"$work/player.err" || fail "the player ended with an error"
stop_recording
heard monitor "rudo00.wav rudo01.wav rudo02.wav rudo01.wav"
grep -q '^driver ' "$work/player.out" || fail "the player did not say its driver"
cat "$work/monitor.found"
echo "every cue reached the $kind sink, none with the sound off"
