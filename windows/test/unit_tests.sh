#!/usr/bin/env bash
# Runs the Windows build's test programs under Wine, each in its own folder with the game's font beside it, on
# SDL's dummy video and audio drivers (no display):
#   unit_tests.sh BUILD FONT DIR
# BUILD is the Windows build with the tests on (tests/unit/wine.cmake says what it holds and what it leaves out,
# and why); FONT the game's font file; DIR keeps Wine's prefix and each program's log. Each GoogleTest program prints GoogleTest's own lines; the recorded games say
# "ends as recorded" one by one. The last line counts every case: "N passed, N failed".
set -u
build=$(realpath -e "$1") || exit 1
font=$(realpath -e "$2") || exit 1
dir=$3
mkdir -p "$dir"
dir=$(realpath "$dir")

export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" SDL_AUDIODRIVER=dummy \
  SDL_VIDEODRIVER=dummy
games=$(dirname "$(realpath "$0")")/../../tests/replay/games
games=$(realpath -e "$games") || exit 1
passed=0
failed=0
# What Debian's wine says on every start where the 32-bit part is not installed (the tests are 64-bit).
wine32='wine32\|^multiarch needs'
trap 'wineserver -k 2>/dev/null' EXIT

command -v wine >/dev/null || { echo "wine is missing; scripts/install-deps.sh --wine installs it"; exit 1; }
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine wineboot -i >"$dir/wineboot.log" 2>&1 || { echo "wineboot failed; its log: $dir/wineboot.log"; exit 1; }
fi

# run_gtest PROGRAM: the program under Wine in its own folder; its cases added to the counts.
run_gtest() {
  local program=$build/$1 log run ok bad
  log=$dir/$(basename "$1" .exe).log
  run=$(dirname "$program")
  mkdir -p "$run/fonts"
  cp "$font" "$run/fonts/"
  echo "== $1"
  (cd "$run" && wine "$program") 2>&1 | tr -d '\r' | grep -v -e "$wine32" | tee "$log"
  ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' "$log")
  bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below:$/\1/p' "$log")
  if [ -z "$ok" ] && [ -z "$bad" ]; then
    echo "$1 ended without GoogleTest's summary (it crashed or did not start)"
    failed=$((failed + 1))
    return
  fi
  passed=$((passed + ${ok:-0}))
  failed=$((failed + ${bad:-0}))
}

run_gtest tests/orvex_tests.exe
run_gtest tests/replay/orvex_replay_tests.exe
run_gtest tests/robustness/orvex_robustness_tests.exe

# The recorded games, each played on the game window and compared with how it ended when it was recorded.
replay=$build/tests/replay/orvex_replay.exe
mkdir -p "$(dirname "$replay")/fonts"
cp "$font" "$(dirname "$replay")/fonts/"
echo "== the recorded games"
mapfile -t recorded < <(find "$games" -name '*.replay' | LC_ALL=C sort)
(cd "$(dirname "$replay")" && wine "$replay" "${recorded[@]}") 2>&1 | tr -d '\r' | grep -v -e "$wine32" |
  tee "$dir/replays.log"
ended=$(grep -c ': ends as recorded$' "$dir/replays.log")
passed=$((passed + ended))
failed=$((failed + ${#recorded[@]} - ended))
echo "${#recorded[@]} recorded games, $ended ended as recorded"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
