#!/usr/bin/env bash
# A sound server that goes away and comes back, starts after the game, changes or shapes its sink otherwise, or
# never plays: the game goes on (silent while there is no server), and the next cue once the server is there
# reaches its sink.
#
#   server_restarts.sh KIND CASE PLAYER FINDER ASSETS WORK
#
# KIND is pipewire or pulseaudio; PLAYER is orvex_cue_player, FINDER find_cues.py. CASE is one of
#   idle   the server killed while the device is closed, a cue played without it, the server started again
#   open   the server killed while the device is open (a cue loaded keeps it so), started again, a cue played
#   late   the game started with no server, a cue played, then the server started
#   sink   a second null sink made the default while a cue plays (a cue loaded beside it keeps the device open):
#          the next cue reaches the new default sink
#   flight PLAYER is orvex_sound_flight: the real loop flies game after game at 10 ms a tick, each verdict
#          playing its cue, while the server is killed and started again; no flight's tick is dropped from the
#          schedule, no error shown, and the cues after the restart reach the sink
#   1ch, 8ch, 192k  the null sink of 1 or 8 channels or at 192 kHz: every cue reaches it
#   stuck  PLAYER is orvex_sound_flight, a verdict every 4 s (the device closed 2 s after each cue): the server
#          takes the stream and never plays it (its sink suspended by pactl while a cue sounds, which PulseAudio
#          keeps so); the verdicts go on, no flight's tick is dropped, SIGTERM still ends the game
#   asleep the sink suspended by pactl after a cue has ended and before the device closes (a cue loaded beside
#          keeps it open until then), whose close then waits for as long as the sink plays nothing: the game
#          goes on, the next verdicts return (their cues silent, said once on stderr), and once the sink wakes
#          the device is gone and the next cue reaches the sink
set -euo pipefail
kind=$1 case=$2 player=$3 finder=$4 assets=$5 work=$6
what="$kind, $case"
rm -rf "$work"
mkdir -p "$work"
# shellcheck source=servers.sh
. "$(dirname "$0")/servers.sh"

need parec pactl /usr/bin/python3

# The player started with the sound on and a cue loaded beside, which keeps the device open, and rudo00.wav
# played and heard in the recording "before".
first_cue_heard_held() {
  record before
  start_player
  step S
  step hold
  step rudo00.wav
  heard_soon before rudo00.wav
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
  sink)
    start_server "$kind"
    pactl load-module module-null-sink sink_name=orvex2 >/dev/null || fail "no second sink"
    first_cue_heard_held
    send rudo00.wav
    until_printed '^landed rudo00.wav sound On playing 1' 2 "the second cue did not start"
    pactl set-default-sink orvex2 4>&-
    step_done
    pactl info | grep -q '^Default Sink: orvex2$' || fail "the default sink did not change"
    stop_recording
    record after orvex2.monitor 4>&-
    step rudo02.wav
    step release
    ;;
  flight)
    verdicts() { grep -c '^verdict ' "$work/player.out" || true; }
    start_server "$kind"
    record before
    : >"$work/no-card.conf"
    ALSA_CONFIG_PATH=$work/no-card.conf "$player" "$assets" 10 >"$work/player.out" 2>"$work/player.err" &
    player_pid=$!
    until_printed '^verdict ' 2 "no verdicts"
    kill_server
    until_printed '^verdict ' 5 "no verdicts without the server"
    stop_recording
    start_server "$kind"
    record after
    from=$(verdicts)
    until_printed '^verdict ' $((from + 3)) "no verdicts once the server was back"
    # the cues of the two verdicts after the recording began, each played whole before the next verdict
    expected=$(awk -v from="$from" '/^verdict / && $2 > from && $2 <= from + 2 {print $3}' "$work/player.out" |
      paste -sd' ')
    until=$((SECONDS + 30))
    until [[ " $(found_in after) " == *" $expected "* ]]; do
      [ $SECONDS -lt $until ] || fail "the sink heard $(found_in after) after the restart; expected $expected in it"
      sleep 0.1
    done
    kill -TERM "$player_pid"
    code=0
    wait "$player_pid" || code=$?
    player_pid=
    stop_recording
    grep -q '^ticks [0-9]* skipped in flight 0 ' "$work/player.out" || fail "the schedule lost ticks (exit code $code)"
    [ $code -eq 0 ] || fail "the flights ended with exit code $code"
    tail -n 1 "$work/player.out"
    echo "$kind, flight: no tick dropped through the server's restart, and the cues after it reached the sink"
    exit 0
    ;;
  1ch | 8ch | 192k)
    case $case in
      1ch) sink_format=channels=1 shown=' 1ch ' ;;
      8ch) sink_format=channels=8 shown=' 8ch ' ;;
      192k) sink_format=rate=192000 shown=' 192000Hz' ;;
    esac
    start_server "$kind"
    pactl list short sinks | grep '[[:space:]]orvex[[:space:]]' | grep -q "$shown" ||
      fail "the sink is not as asked: $(pactl list short sinks)"
    record after
    start_player
    step S
    step rudo00.wav
    step rudo01.wav
    step rudo02.wav
    step closed
    stop_recording
    end_player
    heard after "rudo00.wav rudo01.wav rudo02.wav"
    echo "$kind, $case: every cue reached the sink"
    exit 0
    ;;
  stuck)
    start_server "$kind"
    : >"$work/no-card.conf"
    ALSA_CONFIG_PATH=$work/no-card.conf "$player" "$assets" 10 4000 >"$work/player.out" 2>"$work/player.err" &
    player_pid=$!
    until_printed '^verdict ' 1 "no verdict"
    pactl suspend-sink orvex 1 || fail "the sink cannot be suspended"
    until_printed '^verdict ' 3 "no verdicts once the sink was suspended"
    # the game's stream is there, on a sink that plays nothing
    [ -n "$(pactl list short sink-inputs)" ] || fail "the game holds no stream"
    pactl list short sinks | grep -q '^[0-9]*[[:space:]]orvex[[:space:]].*SUSPENDED' ||
      fail "the sink is not suspended: $(pactl list short sinks)"
    until_printed '^verdict ' 4 "no verdicts once the sink was suspended"
    kill -TERM "$player_pid"
    until=$((SECONDS + 30))
    while kill -0 "$player_pid" 2>/dev/null; do
      [ $SECONDS -lt $until ] || fail "the game did not end on SIGTERM with the sink suspended"
      sleep 0.1
    done
    code=0
    wait "$player_pid" || code=$?
    player_pid=
    grep -q '^ticks [0-9]* skipped in flight 0 ' "$work/player.out" || fail "the schedule lost ticks (exit code $code)"
    [ $code -eq 0 ] || fail "the flights ended with exit code $code"
    tail -n 1 "$work/player.out"
    echo "$kind, stuck: the verdicts went on with the sink suspended, and SIGTERM ended the game"
    exit 0
    ;;
  asleep)
    start_server "$kind"
    first_cue_heard_held
    pactl suspend-sink orvex 1 4>&- || fail "the sink cannot be suspended"
    pactl list short sinks | grep -q '^[0-9]*[[:space:]]orvex[[:space:]].*SUSPENDED' ||
      fail "the sink is not suspended: $(pactl list short sinks)"
    step release
    step closing
    step rudo01.wav
    step rudo02.wav
    [ "$(grep -c 'silent' "$work/player.err")" = 1 ] || fail "the silent cues were not said once on stderr"
    stop_recording
    pactl suspend-sink orvex 0 4>&- || fail "the sink cannot be woken"
    record after 4>&-
    step closed
    step rudo02.wav
    ;;
  *) fail "no such case" ;;
esac
step closed
stop_recording
end_player
heard after rudo02.wav
echo "$kind, $case: the next cue reached the sink once the server was back"
