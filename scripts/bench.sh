#!/usr/bin/env bash
# Builds and runs every benchmark and prints the figures: the handlers and drawing on the real canvas, the
# message loop beside two naive loops, and start-up time and peak memory of the real program. With Xvfb
# installed, the loop and start-up are measured a second time in a real X window.
#
#   scripts/bench.sh            full run, about four minutes
#   scripts/bench.sh --quick    one second per loop run and three start-ups, for a first look
#   scripts/bench.sh --brief    each program run once, briefly (every handler benchmark, the loop's start-up and
#                               its flight at 1 and 16 ms): shows that they build and run, gives no figures
#
# Installs what is missing (scripts/install-deps.sh --bench) and builds in build-bench/ (RelWithDebInfo: the bench preset).
# Figures depend on the machine and on what else it is doing: the load average is printed first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
seconds=3
runs=10
min_time=0.5
loop_only=()  # all of the loop benchmark's measurements
case "${1:-}" in
  "") ;;
  --quick)
    seconds=1
    runs=3
    min_time=0.1
    ;;
  --brief)
    seconds=0.2
    runs=1
    min_time=0.001
    loop_only=(--flight-only --intervals "1,16")
    ;;
  *)
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
"$root/scripts/install-deps.sh" --bench

# The bench preset of CMakePresets.json; a new build folder is made with Ninja, an existing one keeps its generator.
cd "$root"
if [ -f "$build/CMakeCache.txt" ]; then
  cmake --preset bench >/dev/null
else
  cmake --preset bench -G Ninja >/dev/null
fi
cmake --build --preset bench >/dev/null
[ -x "$build/bench/orvex_bench" ] || { echo "Google Benchmark not found: install libbenchmark-dev"; exit 1; }

echo "== Machine: $(nproc) cores,$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "== Handlers and drawing, time per call (bench/orvex_bench)"
"$build/bench/orvex_bench" --benchmark_min_time="$min_time" 2>&1 | grep -v -e '^\*\*\*WARNING' -e '^Load Average'
echo
echo "== Message loop and start-up, SDL's dummy video and audio drivers (bench/orvex_loop_bench)"
"$build/bench/orvex_loop_bench" --seconds "$seconds" --startup "$build/rudo" --runs "$runs" "${loop_only[@]}"
echo
echo "== Cross-check of one start-up with /usr/bin/time -v (dummy drivers, ORVEX_EXIT_AFTER_FIRST_FRAME=1)"
if [ -x /usr/bin/time ]; then
  (cd "$root/assets" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ORVEX_EXIT_AFTER_FIRST_FRAME=1 \
    /usr/bin/time -v "$build/rudo" 2>&1) | grep -e 'Elapsed (wall clock)' -e 'Maximum resident set size'
else
  echo "(/usr/bin/time is not installed: Debian package time)"
fi

if command -v Xvfb >/dev/null; then
  # shellcheck source=../tests/support/xvfb.sh
  source "$root/tests/support/xvfb.sh"
  xvfb_folder=$(mktemp -d)
  xvfb_pid=
  trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$xvfb_folder"' EXIT
  start_xvfb "$xvfb_folder" 1280x1024x24
  echo
  echo "== Message loop and start-up in a real X window on Xvfb (no graphics card: GL is Mesa's software rasterizer)"
  DISPLAY=$display "$build/bench/orvex_loop_bench" --display --seconds "$seconds" --startup "$build/rudo" --runs "$runs" \
    "${loop_only[@]}"
else
  echo
  echo "(Xvfb is not installed: the real-window measurements are left out; Debian package xvfb)"
fi
