#!/usr/bin/env bash
# Runs the tests that play the game in real windows (ctest label window, the headless start and, with
# --install, the installed launchers), the real message loop on SDL's dummy driver (label loop) and the
# recorded games (label replay) again and again on a few cores
# while another build loads those same cores: a busy small machine, where a test that waits for a fixed time
# instead of for what it needs fails a correct game.
#
#   scripts/stress-tests.sh [OPTIONS] [BUILD]     BUILD: a configured and built build folder (default build)
#
#     --passes N        passes to run (default 30); the run stops at the first pass that fails
#     --cores LIST      the CPUs (taskset's list) the tests and the load share (default 0,1)
#     --load KIND       build: a scratch copy of the tree built over and over, 2 jobs a core (the default);
#                       stress-ng: CPU, memory and disk workers (scripts/install-deps.sh --stress installs it);
#                       none: no load
#     --install         also the install test (install_and_launch: packs the game each pass, slow)
#     --logs DIR        where the failing pass's log is kept (default BUILD/stress-logs)
#
# Prints one line per pass and "N passed, N failed" at the end; exit status 0 when every pass passed. A
# sanitizer build (ORVEX_SANITIZE) runs with the sanitizer options of scripts/test.sh. The load is stopped
# and its scratch copy removed on exit and on SIGINT or SIGTERM.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

passes=30 cores=0,1 load=build install=no logs='' build=''
usage() { sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    --passes) passes=${2:?}; shift 2 ;;
    --cores) cores=${2:?}; shift 2 ;;
    --load) load=${2:?}; shift 2 ;;
    --install) install=yes; shift ;;
    --logs) logs=${2:?}; shift 2 ;;
    -h | --help) usage ;;
    -*) usage ;;
    *) [ -z "$build" ] || usage; build=$1; shift ;;
  esac
done
build=$(realpath -e "${build:-$root/build}") || { echo "stress-tests: no build folder" >&2; exit 2; }
[ -f "$build/CTestTestfile.cmake" ] || { echo "stress-tests: $build is no configured build folder" >&2; exit 2; }
[[ $passes =~ ^[1-9][0-9]*$ ]] || usage
case $load in build | stress-ng | none) ;; *) usage ;; esac
command -v taskset >/dev/null || { echo "stress-tests: taskset (util-linux) is missing" >&2; exit 2; }
taskset -c "$cores" true 2>/dev/null || { echo "stress-tests: cannot run on CPUs $cores" >&2; exit 2; }
ncores=$(taskset -c "$cores" nproc)
export build install ncores
logs=${logs:-$build/stress-logs}
mkdir -p "$logs"

if grep -q '^ORVEX_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0
fi

scratch=$(mktemp -d)
load_pid=
ctest_pid=
stop_load() {
  if [ -n "$load_pid" ]; then
    # The load runs in a session of its own: its whole process group goes, compilers included.
    kill -TERM -- "-$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
    load_pid=
  fi
}
finish() {
  [ -n "$ctest_pid" ] && { kill -TERM -- "-$ctest_pid" 2>/dev/null || true; wait "$ctest_pid" 2>/dev/null || true; }
  stop_load
  rm -rf "$scratch"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- The load, on the same CPUs as the tests.
case $load in
  build)
    git -C "$root" archive HEAD | tar -x -C "$scratch"
    load_jobs=$((2 * ncores))
    # shellcheck disable=SC2016 # $1 and $2 are the inner shell's own arguments, expanded there
    setsid taskset -c "$cores" bash -c '
      cmake -S "$1" -B "$1/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$1/load.log" 2>&1 || exit 1
      touch "$1/load.started"
      while :; do
        cmake --build "$1/build" -j"$2" >>"$1/load.log" 2>&1
        cmake --build "$1/build" --target clean >>"$1/load.log" 2>&1
      done' load "$scratch" "$load_jobs" &
    load_pid=$!
    description="a build of a scratch copy of the tree, -j$load_jobs, over and over"
    ;;
  stress-ng)
    command -v stress-ng >/dev/null ||
      { echo "stress-tests: stress-ng is missing; scripts/install-deps.sh --stress installs it" >&2; exit 2; }
    # shellcheck disable=SC2016 # $1 and $2 are the inner shell's own arguments, expanded there
    setsid taskset -c "$cores" bash -c 'touch "$1/load.started"; cd "$1" && exec stress-ng --cpu "$2" --vm 1 \
      --vm-bytes 256M --hdd 1 --hdd-bytes 64M --timeout 0 >"$1/load.log" 2>&1' load "$scratch" "$ncores" &
    load_pid=$!
    description="stress-ng: $ncores CPU workers, one of memory (256 MB) and one of disk"
    ;;
  none) description="none"; touch "$scratch/load.started" ;;
esac
# The passes start once the load runs (the scratch build is configured).
until [ -e "$scratch/load.started" ]; do
  [ -z "$load_pid" ] || kill -0 "$load_pid" 2>/dev/null ||
    { echo "stress-tests: the load did not start:" >&2; tail -n 5 "$scratch/load.log" >&2; exit 1; }
  sleep 0.2
done
echo "stress-tests: $passes passes of $build on CPUs $cores ($ncores), load: $description"

# --- The passes.
one_pass() {  # LOG
  local status=0 others=rudo_starts_headless i
  [ "$install" = yes ] && others+='|install_and_launch'
  # Two ctest runs, each chosen by an option and its pattern.
  local selections=(-L '^(window|loop|replay)$' -R "^($others)\$")
  for ((i = 0; i < ${#selections[@]}; i += 2)); do
    if ! ctest --test-dir "$build" "${selections[@]:i:2}" -j"$ncores" --output-on-failure --no-tests=error; then
      status=1
      # Everything the tests of this run wrote, the ones that passed included.
      cat "$build/Testing/Temporary/LastTest.log"
    fi
  done >"$1" 2>&1
  return "$status"
}
passed=0 failed=0
for ((pass = 1; pass <= passes; pass++)); do
  log=$logs/pass-$pass.log
  start=$(date +%s%N)
  setsid taskset -c "$cores" bash -c "$(declare -f one_pass); one_pass \"\$1\"" pass "$log" &
  ctest_pid=$!
  status=0
  wait "$ctest_pid" || status=$?
  ctest_pid=
  took=$((($(date +%s%N) - start) / 1000000))
  tests=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#' "$log" || true)
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    printf 'pass %d/%d: %d tests passed in %d.%01d s\n' "$pass" "$passes" "$tests" $((took / 1000)) $((took % 1000 / 100))
    rm -f "$log"
  else
    failed=$((failed + 1))
    printf 'pass %d/%d: FAILED in %d.%01d s: %s; log kept in %s\n' "$pass" "$passes" $((took / 1000)) \
      $((took % 1000 / 100)) "$(grep -E '^[[:space:]]*[0-9]+ - .*\(.*\)$' "$log" | sed 's/^[[:space:]]*[0-9]* - //' |
        tr '\n' ' ')" "$log"
    break
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
