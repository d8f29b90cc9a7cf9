#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in the normal build and under
# AddressSanitizer with UndefinedBehaviorSanitizer. Last, a clang build runs each fuzz target briefly.
# Every build treats compiler warnings as errors (ORVEX_WERROR). The builds are the presets of CMakePresets.json
# (normal in build/, sanitize in build-sanitize/, fuzz in build-fuzz/).
#   scripts/test.sh                        all three, in that order
#   scripts/test.sh normal|sanitize|fuzz...  only the kinds named, in the order given
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(normal sanitize fuzz)
for kind in "${kinds[@]}"; do
  case $kind in
    normal | sanitize | fuzz) ;;
    *)
      sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//' >&2
      exit 2
      ;;
  esac
done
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

for kind in "${kinds[@]}"; do
  case $kind in
    normal) echo "== normal build" ;;
    sanitize) echo "== sanitizer build (address, undefined)" ;;
    fuzz) echo "== fuzz targets (clang, libFuzzer): a short run of each on its committed corpus" ;;
  esac
  run_suite "$kind"
done
