#!/usr/bin/env bash
# Soaks the real program: `scripts/soak.sh [seconds] [seed]` (default 600 s, seed 1) builds the soak in build-robust/
# and runs the message loop headless at TickInterval 1 with the sound on under random keys and clicks, then prints
# the cues played and the resident memory and open file handles at start, after 1 s and at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
seed=${2:-1}
"$root/scripts/install-deps.sh" --test
cmake -S "$root" -B "$root/build-robust" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-robust" -j"$(nproc)" --target orvex_soak
exec "$root/build-robust/tests/robustness/orvex_soak" "$root/assets" "$seconds" "$seed"
