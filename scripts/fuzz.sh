#!/usr/bin/env bash
# Fuzzes each target for longer than the test command does: `scripts/fuzz.sh [seconds]` (default 600) builds the
# targets with clang in build-fuzz/ and runs them side by side on a working copy of the committed corpus in
# build-fuzz/fuzz/long/<run>/, printing each run's executions and time. Crashes are kept there as crash-*/oom-*.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=$root/build-fuzz
"$root/scripts/install-deps.sh" --test
# The fuzz preset of CMakePresets.json, the build the test command's short runs use.
(cd "$root" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j"$(nproc)")

export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0 SDL_VIDEODRIVER=dummy
# run name, target, sound driver, address sanitizer options, further fuzzer options (as tests/fuzz/fuzz.cmake
# explains: the wave runs refuse allocations over 1 GiB and start from words of the format)
wave_asan=allocator_may_return_null=1:max_allocation_size_mb=1024
wave_options="-dict=$root/fuzz/wave.dict -reduce_inputs=0"
runs=(
  "bitmap bitmap dummy - "
  "wave wave dummy $wave_asan $wave_options"
  "wave_without_device wave nosuchdriver $wave_asan $wave_options"
  "game game dummy - -max_len=4096"
)
pids=()
for run in "${runs[@]}"; do
  read -r name target audio asan options <<<"$run"
  read -ra fuzzer_options <<<"$options"
  [ "$asan" = "-" ] && asan=
  work=$build/fuzz/long/$name
  mkdir -p "$work/corpus"
  cp -n "$root/fuzz/corpus/$target"/* "$work/corpus/" 2>/dev/null || true
  (cd "$work" && SDL_AUDIODRIVER=$audio ASAN_OPTIONS=$asan "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/" "${fuzzer_options[@]}" "$work/corpus" >"$work/log" 2>&1) &
  pids+=($!)
done
status=0
for i in "${!runs[@]}"; do
  read -r name _ <<<"${runs[$i]}"
  if ! wait "${pids[$i]}"; then status=1; fi
  log=$build/fuzz/long/$name/log
  execs=$(grep -o 'number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  took=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || echo "?")
  finding=
  for artifact in "$build/fuzz/long/$name"/{crash,leak,oom,timeout}-*; do
    if [ -e "$artifact" ]; then finding+=${finding:+$'\n'}${artifact##*/}; fi
  done
  echo "fuzz_$name: $execs inputs in ${took}s, peak $(grep -o 'peak_rss_mb: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?') MB${finding:+, FOUND: $finding}"
done
exit $status
