#!/usr/bin/env bash
# The game on a real sound server: what an idle title screen costs the game and the server against the server
# alone, and how late a verdict's cue reaches the sink's monitor. A private PipeWire (with wireplumber and
# pipewire-pulse) and a private PulseAudio, each with a null sink (tests/sound/servers.sh); no system service
# is touched.
#
#   bench/sound_servers.sh [--cpu] [--latency] [--seconds S] [--cues N] [--servers "pipewire pulseaudio"] [BUILD]
#
# --cpu      the server alone for S seconds (20), then the same with the game started on its title screen (in
#            Xvfb when there is one, else SDL's dummy video driver), then the server alone again; CPU from
#            utime + stime in /proc/PID/stat, as % of one core (beside, from the nanoseconds of schedstat)
# --latency  orvex_sound_flight (the real loop, 10 ms ticks) plays N verdicts (20), held aloft 2 s each (the
#            device stays open from one cue to the next) and then 4 s each (the device closed before each
#            verdict, opened by it); parec records the monitor with the steady clock's time of each read
#            (bench/sound_latency.py), and each verdict's lateness is from its tick to its cue's first audible
#            sample there
# Both without either. BUILD is the build folder holding rudo and tests/sound/orvex_sound_flight (build/ by
# default). Needs the packages of scripts/install-deps.sh --sound-servers and --test. Run it on quiet cores
# (taskset -c A,B); ORVEX_BENCH_KEEP=1 keeps the recordings and logs, and says where.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=20 cues=20 cpu='' latency='' servers="pipewire pulseaudio" build=$root/build
while [ $# -gt 0 ]; do
  case $1 in
    --cpu) cpu=1 ;;
    --latency) latency=1 ;;
    --seconds) seconds=$2; shift ;;
    --cues) cues=$2; shift ;;
    --servers) servers=$2; shift ;;
    -*) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    *) build=$1 ;;
  esac
  shift
done
[ -n "$cpu$latency" ] || cpu=1 latency=1
game=$build/rudo flight=$build/tests/sound/orvex_sound_flight
assets=$root/assets finder=$root/tests/sound/find_cues.py
if [ ! -x "$game" ] || [ ! -x "$flight" ]; then
  echo "build $build first (rudo and orvex_sound_flight)" >&2
  exit 1
fi
base=$(mktemp -d)
work=$base what=bench
# shellcheck source=../tests/sound/servers.sh
. "$root/tests/sound/servers.sh"
display_pid=''
trap 'cleanup; [ -z "$display_pid" ] || kill -TERM "$display_pid" 2>/dev/null
  if [ -n "${ORVEX_BENCH_KEEP:-}" ]; then echo "kept in $base"; else rm -rf "$base"; fi' EXIT
need parec pactl /usr/bin/python3
hz=$(getconf CLK_TCK)

# The CPU time of the processes given, in clock ticks: utime and stime, the 14th and 15th fields of stat (the
# 2nd, the name, is in brackets and may hold spaces); and in nanoseconds, the first field of schedstat, which
# the figures give beside, as a tick is 10 ms.
ticks() {
  local pid total=0 rest
  for pid in "$@"; do
    rest=$(sed 's/^.*) //' "/proc/$pid/stat")
    total=$((total + $(awk '{print $12 + $13}' <<<"$rest")))
  done
  echo "$total"
}
nanoseconds() {
  local pid total=0
  for pid in "$@"; do total=$((total + $(cut -d' ' -f1 "/proc/$pid/schedstat"))); done
  echo "$total"
}
# Both at once: "TICKS NS".
cpu_now() { echo "$(ticks "$@") $(nanoseconds "$@")"; }
# Percent of one core over SECONDS from two cpu_now readings, "TICKS NS" each: stat's (schedstat's).
percent() {
  awk -v a="$1" -v b="$2" -v s="$seconds" -v hz="$hz" 'BEGIN {
    split(a, x, " "); split(b, y, " ")
    printf "%.2f%% (%.3f%%)", 100 * (y[1] - x[1]) / hz / s, 100 * (y[2] - x[2]) / 1e9 / s }'
}

# Waits until the null sink is suspended: the server idle, no stream on it.
sink_suspended() {
  local until=$((SECONDS + 60))
  until pactl list short sinks | grep -q '^[0-9]*[[:space:]]orvex[[:space:]].*SUSPENDED'; do
    [ $SECONDS -lt $until ] || { echo "the sink never suspended" >&2; return 1; }
    sleep 0.2
  done
}

video=(SDL_VIDEODRIVER=dummy)
if [ -n "$cpu" ] && command -v Xvfb >/dev/null; then
  exec 5>"$base/display"
  Xvfb -displayfd 5 -nolisten tcp >"$base/xvfb.log" 2>&1 &
  display_pid=$!
  exec 5>&-
  until=$((SECONDS + 30))
  until [ -s "$base/display" ]; do
    [ $SECONDS -lt $until ] || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  video=(SDL_VIDEODRIVER=x11 "DISPLAY=:$(head -n 1 "$base/display")")
fi

echo "== $(nproc) cores,$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== $(pipewire --version | grep -m1 -o 'libpipewire [0-9.]*'), $(pulseaudio --version)"
for kind in $servers; do
  work=$base/$kind
  mkdir -p "$work"
  start_server "$kind"
  if [ -n "$cpu" ]; then
    [ "$kind" != pulseaudio ] || pactl load-module module-suspend-on-idle >/dev/null  # as a desktop's has it
    sink_suspended
    sleep 5  # the server's own start-up work over
    a=$(cpu_now "${server_pids[@]}")
    sleep "$seconds"
    alone=$(percent "$a" "$(cpu_now "${server_pids[@]}")")
    (cd "$assets" && exec env "${video[@]}" "$game") >"$work/game.log" 2>&1 &
    player_pid=$!
    sleep 1  # start-up over: the title screen is up
    sink_suspended
    a=$(cpu_now "${server_pids[@]}") g=$(cpu_now "$player_pid")
    sleep "$seconds"
    with=$(percent "$a" "$(cpu_now "${server_pids[@]}")") game_cost=$(percent "$g" "$(cpu_now "$player_pid")")
    kill -TERM "$player_pid"
    wait "$player_pid" || true
    player_pid=''
    a=$(cpu_now "${server_pids[@]}")
    sleep "$seconds"
    after=$(percent "$a" "$(cpu_now "${server_pids[@]}")")
    echo "$kind, ${seconds} s each, ${video[0]#SDL_VIDEODRIVER=} video, % of a core by stat (schedstat):"
    echo "  server alone $alone; with the idle game: server $with, game $game_cost; server alone again $after"
  fi
  if [ -n "$latency" ]; then
    [ "$kind" != pulseaudio ] || echo "$kind default fragments: $(pulseaudio --dump-conf | grep 'fragment' | paste -sd' ')"
    [ "$kind" != pipewire ] || echo "$kind quantum: $(pw-metadata -n settings 0 clock.quantum 2>/dev/null |
      grep -o "value:'[0-9]*'" | head -n 1) at $(pw-metadata -n settings 0 clock.rate 2>/dev/null |
      grep -o "value:'[0-9]*'" | head -n 1)"
    for aloft in 2000 4000; do
      /usr/bin/python3 "$root/bench/sound_latency.py" record "$work/monitor.raw" "$work/reads" -d "$monitor" \
        --format=s16le --rate=$rate --channels=1 --latency-msec=5 &
      recorder=$!
      until=$((SECONDS + 30))
      until [ -s "$work/monitor.raw" ]; do
        [ $SECONDS -lt $until ] || { echo "the monitor gives no samples" >&2; exit 1; }
        sleep 0.05
      done
      : >"$work/no-card.conf"
      ALSA_CONFIG_PATH=$work/no-card.conf "$flight" "$assets" 10 "$aloft" >"$work/verdicts" 2>"$work/flight.err" &
      player_pid=$!
      until [ "$(grep -c '^verdict ' "$work/verdicts" || true)" -ge "$cues" ]; do
        kill -0 "$player_pid" 2>/dev/null || { cat "$work/flight.err" >&2; exit 1; }
        sleep 0.2
      done
      sleep 2  # the last cue reaches the monitor
      kill -TERM "$player_pid"
      wait "$player_pid" || true
      player_pid=''
      stop_recording
      cp "$work/monitor.raw" "$work/monitor-$aloft.raw"
      cp "$work/reads" "$work/reads-$aloft"
      cp "$work/verdicts" "$work/verdicts-$aloft"
      echo "$kind, verdicts $aloft ms apart ($([ "$aloft" = 2000 ] && echo "device open" || echo "device opened by the verdict")):"
      # the verdicts counted; one more may have come meanwhile, its cue cut short
      grep -m "$cues" '^verdict ' "$work/verdicts" >"$work/counted"
      /usr/bin/python3 "$root/bench/sound_latency.py" late "$work/monitor.raw" "$work/reads" $rate "$work/counted" \
        "$assets"/rudo0[0-2].wav | sed 's/^/  /' || true
    done
  fi
  stop_server
done
