#!/usr/bin/env bash
# Builds the desktop game into DIR/build and keeps its first frame, the title screen, as DIR/title.bmp: the
# picture the page must show. SDL's invisible dummy driver saves every frame it is given as a bitmap.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:?usage: desktop-reference.sh DIR}
jobs=$(($(nproc) < 6 ? $(nproc) : 6))
mkdir -p "$dir"
cmake -S "$root" -B "$dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_TESTS=OFF -DORVEX_BENCH=OFF \
  >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log" >&2; exit 1; }
cmake --build "$dir/build" --target rudo -j"$jobs" >"$dir/build.log" 2>&1 || { cat "$dir/build.log" >&2; exit 1; }

# The game reads its files from the folder it starts in, and the driver writes its frames there.
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
ln -s "$root"/assets/* "$run/"
(cd "$run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 \
  ORVEX_EXIT_AFTER_FIRST_FRAME=1 timeout 30 "$dir/build/rudo") 2>"$dir/rudo.err" ||
  { cat "$dir/rudo.err" >&2; exit 1; }
frame=$(find "$run" -maxdepth 1 -name 'SDL_window*.bmp' | sort | head -n 1)
[ -n "$frame" ] || { echo "the desktop game saved no frame" >&2; exit 1; }
cp "$frame" "$dir/title.bmp"
echo "desktop reference: $dir/title.bmp"
