#!/usr/bin/env bash
# Builds the desktop game and the screen checker (orvex_screen, of the normal test build) into DIR/build, and
# keeps the game's first frame, the title screen drawn with the seed of tests/screen/scripts/title.replay, as
# DIR/title.bmp once the checker finds it equal to the off-screen game's: the picture the page must show. SDL's
# invisible dummy driver saves every frame it is given as a bitmap. Prints the checker's path last.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:?usage: desktop-reference.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
jobs=$(($(nproc) < 4 ? $(nproc) : 4))
cmake -S "$root" -B "$dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_WERROR=ON -DORVEX_BENCH=OFF \
  >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log" >&2; exit 1; }
cmake --build "$dir/build" --target rudo orvex_screen -j"$jobs" >"$dir/build.log" 2>&1 ||
  { cat "$dir/build.log" >&2; exit 1; }
checker=$dir/build/tests/screen/orvex_screen
title=$root/tests/screen/scripts/title.replay

# The game reads its files from the folder it starts in, and the driver writes its frames there.
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
ln -s "$root"/assets/* "$run/"
(cd "$run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 \
  ORVEX_EXIT_AFTER_FIRST_FRAME=1 ORVEX_RANDOM_SEED=$("$checker" seed "$title") timeout 30 "$dir/build/rudo") \
  2>"$dir/rudo.err" || { cat "$dir/rudo.err" >&2; exit 1; }
frame=$(find "$run" -maxdepth 1 -name 'SDL_window*.bmp' | sort | head -n 1)
[ -n "$frame" ] || { echo "the desktop game saved no frame" >&2; exit 1; }
"$checker" check "$frame" "picture=$title" >&2 ||
  { echo "the desktop game's title screen is not the off-screen game's" >&2; exit 1; }
cp "$frame" "$dir/title.bmp"
echo "desktop reference: $dir/title.bmp" >&2
echo "$checker"
