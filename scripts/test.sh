#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in the normal build and under
# AddressSanitizer with UndefinedBehaviorSanitizer. Last, a clang build runs each fuzz target briefly.
# Every build treats compiler warnings as errors (ORVEX_WERROR). The builds are the presets of CMakePresets.json
# (normal in build/, sanitize in build-sanitize/, fuzz in build-fuzz/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --test
jobs=$(nproc)

cd "$root"

# One preset of CMakePresets.json, configured, built and tested; the sanitize preset carries the sanitizers'
# settings (ASAN_OPTIONS and the like) into its build, whose test discovery runs the programs, and its tests.
run_suite() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j"$jobs"
  ctest --preset "$1" -j"$jobs"
}

echo "== normal build"
run_suite normal
echo "== sanitizer build (address, undefined)"
run_suite sanitize
echo "== fuzz targets (clang, libFuzzer): a short run of each on its committed corpus"
run_suite fuzz
