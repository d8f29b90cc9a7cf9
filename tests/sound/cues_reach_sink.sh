#!/usr/bin/env bash
# The game's cues reach a real sound server's sink as their own samples, and none with the sound off.
#
#   cues_reach_sink.sh KIND PLAYER FINDER ASSETS WORK [SLOW]
#
# KIND is pipewire or pulseaudio; PLAYER is orvex_cue_player, FINDER find_cues.py. SLOW names the library
# preloaded into the player (stall_reads.cpp) that makes each read of rudo02.wav take 150 ms.
set -euo pipefail
kind=$1 player=$2 finder=$3 assets=$4 work=$5 slow=${6:-}
rm -rf "$work"
mkdir -p "$work"
# shellcheck source=servers.sh
. "$(dirname "$0")/servers.sh"

recorder=
cleanup() {
  [ -n "$recorder" ] && kill -TERM "$recorder" 2>/dev/null
  stop_server
}
trap cleanup EXIT

for tool in parec pactl /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing; run scripts/install-deps.sh --test" >&2; exit 1; }
done
start_server "$kind"
# The monitor recorded at the cues' own format, so that each is found sample for sample.
rate=22050
parec -d "$monitor" --format=s16le --rate=$rate --channels=1 --latency-msec=20 >"$work/monitor.raw" &
recorder=$!
# The game starts once the monitor gives samples (silent ones too), so that its first cue is recorded whole.
until=$((SECONDS + 30))
while [ ! -s "$work/monitor.raw" ]; do
  [ $SECONDS -lt $until ] || { echo "the monitor gives no samples" >&2; exit 1; }
  sleep 0.05
done
unset SDL_AUDIODRIVER
preload=()
if [ -n "$slow" ]; then
  # The sanitizers' runtime wants to come first among the libraries; the preloaded one comes before it.
  preload=(env "LD_PRELOAD=$slow" "ORVEX_STALL_FILE=$assets/rudo02.wav" ORVEX_SLOW_MS=150
    "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
fi
# Every cue with the sound on, then a landing with the sound off, then the sound on again.
SDL_VIDEODRIVER=dummy "${preload[@]}" "$player" "$assets" S rudo00.wav rudo01.wav rudo02.wav S rudo00.wav S rudo01.wav \
  | tee "$work/player.out"
kill -TERM "$recorder"
wait "$recorder" || true
recorder=
/usr/bin/python3 "$finder" "$work/monitor.raw" $rate "$assets"/rudo0[0-2].wav | tee "$work/found"
expected="rudo00.wav rudo01.wav rudo02.wav rudo01.wav"
heard=$(awk '{print $2}' "$work/found" | paste -sd' ')
if [ "$heard" != "$expected" ]; then
  echo "the sink heard: ${heard:-nothing}; expected: $expected" >&2
  exit 1
fi
grep -q '^driver ' "$work/player.out"
echo "every cue reached the $kind sink, none with the sound off"
