#!/usr/bin/env bash
# An idle game holds no stream on a real sound server, from its start on, so that the sink may suspend; a cue
# still opens one.
#
#   idle_stream.sh KIND PLAYER ASSETS WORK
#
# KIND is pipewire or pulseaudio, PLAYER orvex_cue_player. The server's stream events are watched with pactl
# subscribe while the game starts and waits until its device is closed; then a cue must open a stream.
set -euo pipefail
kind=$1 player=$2 assets=$3 work=$4
what=$kind
rm -rf "$work"
mkdir -p "$work"
# shellcheck source=servers.sh
. "$(dirname "$0")/servers.sh"

streams() { grep -c "^Event 'new' on sink-input" "$work/events" || true; }

need pactl
start_server "$kind"
stdbuf -oL pactl subscribe >"$work/events" 2>&1 &
watcher=$!
# the watcher is subscribed once a client's coming is in its output: pactl info is such a client
until=$((SECONDS + 30))
until grep -q "^Event 'new' on client" "$work/events"; do
  pactl info >/dev/null
  [ $SECONDS -lt $until ] || fail "pactl subscribe shows no events"
  sleep 0.1
done

start_player
step S
step closed  # the device found at the start is closed by now, if it was ever open
# a stream opened before this point would be in the events by now: the cue's below shows the watcher sees them
[ "$(streams)" -eq 0 ] || fail "the idle game opened a stream before any cue"
step rudo00.wav
until=$((SECONDS + 30))
while [ "$(streams)" -eq 0 ]; do
  [ $SECONDS -lt $until ] || fail "the cue opened no stream that the watcher saw"
  sleep 0.1
done
end_player
echo "$kind: no stream until the first cue, and one for it"
