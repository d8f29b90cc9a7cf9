#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in assets/, where it finds its pictures and sounds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target rudo -j"$(nproc)"
cd "$root/assets"
exec "$root/build/rudo"
