#!/usr/bin/env bash
# The game for 64-bit Windows, cross-built with Debian's MinGW-w64 from Debian's own packages and sources:
#   windows.sh            builds rudo.exe and the zip a player unpacks, build-windows/Rudo-windows-x64.zip
#   windows.sh --test     builds them and plays the unpacked zip under Wine on a private Xvfb
# SDL2, SDL2_ttf, SDL2_mixer, FreeType and HarfBuzz are built once from `apt-get source` into a cache:
# build-windows/cache, or ORVEX_WINDOWS_CACHE (for example /var/cache/orvex-windows, so that CI keeps it outside
# the clone).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-windows
mkdir -p "$out"
cache=${ORVEX_WINDOWS_CACHE:-$out/cache}
jobs=$(($(nproc) < 6 ? $(nproc) : 6))
mode=${1:-build}
case "$mode" in
  build | --test) ;;
  *)
    echo "usage: scripts/windows.sh [--test]" >&2
    exit 2
    ;;
esac

say() { echo "windows.sh: $*"; }
die() {
  echo "windows.sh: $*" >&2
  exit 1
}
seconds_since() { echo "$(($(date +%s) - $1)) s"; }

# The cross compiler and the tools that build the libraries; Wine and the desktop build for the test.
case "$mode" in
  --test)
    "$root/scripts/install-deps.sh" --windows --wine
    "$root/scripts/install-deps.sh" --test  # the desktop build, whose picture Wine's is compared with
    ;;
  *) "$root/scripts/install-deps.sh" --windows ;;
esac

readonly SOURCES=(libsdl2 libsdl2-ttf libsdl2-mixer freetype harfbuzz)
readonly HOST=x86_64-w64-mingw32
prefix=$cache/prefix
toolchain=$root/windows/cmake/mingw-w64-x86_64.cmake

# apt's own source client on a private list of deb-src entries for the archive the machine already uses, with
# its own state: the machine's apt sources and package lists stay as they are.
fetch_sources() {
  local apt=$cache/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' 'Origin: Debian' |
    sort -u | while read -r uri release component; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $release $component"
  done >"$apt/sources.list"
  [ -s "$apt/sources.list" ] || die "the machine's apt sources name no Debian archive to get the sources from"
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=-
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  [ "$(id -u)" -eq 0 ] && options+=(-o APT::Sandbox::User=root)
  apt-get "${options[@]}" update -qq
  rm -rf "$cache/src"
  mkdir -p "$cache/src" "$cache/logs"
  (cd "$cache/src" && apt-get "${options[@]}" source -q --only-source "${SOURCES[@]}") \
    >"$cache/logs/apt-source.log" 2>&1 ||
    { tail -n 20 "$cache/logs/apt-source.log" >&2; die "apt-get source failed"; }
  grep -E '^(Get|Fetched)' "$cache/logs/apt-source.log" || true
}

# The folder apt-get source unpacked a package into.
source_dir() {
  local dir
  dir=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1)
  [ -n "$dir" ] || die "apt-get source gave no folder for $1"
  echo "$dir"
}

# Configures, builds and installs one CMake project into the prefix, as a static library for Windows.
build_one() {
  local name=$1 src=$2
  shift 2
  local work=$cache/work/$name
  rm -rf "$work"
  say "building $name for Windows"
  cmake -S "$src" -B "$work" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVEX_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/logs/$name.log" 2>&1 &&
    cmake --build "$work" -j"$jobs" >>"$cache/logs/$name.log" 2>&1 &&
    cmake --install "$work" >>"$cache/logs/$name.log" 2>&1 ||
    die "building $name failed; its log: $cache/logs/$name.log"
  rm -rf "$work"
}

# SDL2 with its Windows video and audio; FreeType without optional compressors; HarfBuzz and SDL2_ttf with it,
# as Debian builds SDL2_ttf (its shaping places the glyphs, so the texts match Linux's pixel for pixel);
# SDL2_mixer with wave files only (the game's cues).
build_libraries() {
  rm -rf "$prefix" "$cache/work"
  mkdir -p "$prefix" "$cache/logs"
  build_one SDL2 "$(source_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  build_one FreeType "$(source_dir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  build_one HarfBuzz "$(source_dir harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
    -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_UNISCRIBE=OFF -DHB_HAVE_GDI=OFF \
    -DHB_HAVE_DIRECTWRITE=OFF
  build_one SDL2_ttf "$(source_dir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON \
    -DSDL2TTF_SAMPLES=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  build_one SDL2_mixer "$(source_dir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OGG=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  # Their copyright files, for the zip.
  rm -rf "$cache/licences"
  mkdir -p "$cache/licences"
  local s dir
  for s in "${SOURCES[@]}"; do
    dir=$(source_dir "$s")
    cp "$dir/debian/copyright" "$cache/licences/$s-copyright.txt"
    echo "$s $(dpkg-parsechangelog -l "$dir/debian/changelog" -S Version)" >>"$cache/licences/versions"
  done
}

# The cache is good for this compiler and these recipes; anything else builds it anew.
stamp_text() {
  "$HOST-g++-posix" --version | head -n 1
  { declare -f build_libraries build_one; cat "$toolchain"; } | sha256sum
}

ensure_libraries() {
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  flock 9  # one build of the cache at a time (CI and a developer may share one)
  if [ -f "$prefix/.built" ] && [ "$(cat "$prefix/.built")" = "$(stamp_text)" ]; then
    say "libraries from the cache $cache"
    exec 9>&-
    return 0
  fi
  local started
  started=$(date +%s)
  say "building SDL2, SDL2_ttf, SDL2_mixer, FreeType and HarfBuzz from Debian's sources into $cache"
  fetch_sources
  build_libraries
  stamp_text >"$prefix/.built"
  rm -rf "$cache/src" "$cache/apt"  # only the libraries and their copyright files are kept
  say "libraries built in $(seconds_since "$started")"
  exec 9>&-
}

# rudo.exe linked statically (the C++ runtime and threads too): one file that needs only Windows's own DLLs.
build_game() {
  local game=$out/game cm=$root/windows/cmake
  say "building the game for Windows in $game"
  cmake -S "$root" -B "$game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVEX_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF -DORVEX_BENCH=OFF -DORVEX_TOOLS=OFF -DORVEX_HARDENING=OFF \
    -DCMAKE_MODULE_PATH="$cm" -DSDL2_DIR="$cm" -DSDL2_ttf_DIR="$cm" -DSDL2_mixer_DIR="$cm" \
    -DCMAKE_EXE_LINKER_FLAGS="-static -mwindows" \
    >"$out/game-configure.log" 2>&1 || die "configuring the game failed; its log: $out/game-configure.log"
  cmake --build "$game" --target rudo -j"$jobs" >"$out/game-build.log" 2>&1 ||
    { tail -n 40 "$out/game-build.log" >&2; die "building the game failed; its log: $out/game-build.log"; }
}

# The font file the zip gives the game, with the package it comes from.
find_font() {
  local file
  for file in /usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf \
    /usr/share/fonts/truetype/liberation-sans-narrow/LiberationSansNarrow-Regular.ttf; do
    [ -f "$file" ] && echo "$file" && return 0
  done
  find /usr/share/fonts -name LiberationSansNarrow-Regular.ttf -print -quit | grep . ||
    die "no LiberationSansNarrow-Regular.ttf under /usr/share/fonts (Debian package fonts-liberation)"
}

# The folder a player unpacks: the program, its pictures and sounds, the font with its copyright and licence,
# the libraries' copyright files and a read-me; zipped as build-windows/Rudo-windows-x64.zip.
write_zip() {
  local folder=$out/zip/Rudo font package source
  rm -rf "$out/zip" "$out/Rudo-windows-x64.zip"
  mkdir -p "$folder/fonts" "$folder/licences"
  cp "$out/game/rudo.exe" "$folder/"
  "$HOST-strip" "$folder/rudo.exe"
  cp "$root"/assets/*.bmp "$root"/assets/*.wav "$folder/"
  font=$(find_font)
  package=$(dpkg-query -S "$font" | head -n 1 | cut -d: -f1)
  source=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$package")
  cp "$font" "$folder/fonts/"
  cp "/usr/share/doc/$package/copyright" "$folder/fonts/copyright.txt"
  cp /usr/share/common-licenses/GPL-2 "$folder/fonts/GPL-2.txt"
  echo "$(basename "$font") from the Debian package $package, source package ${source% *} ${source#* }" \
    >"$folder/fonts/source.txt"
  cp "$cache/licences/"*-copyright.txt "$folder/licences/"
  cp "$cache/licences/versions" "$folder/licences/versions.txt"
  # The compiler's runtime, linked into the program: libstdc++ and libgcc, and MinGW-w64's own (winpthreads).
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$folder/licences/gcc-mingw-w64-copyright.txt"
  cp /usr/share/doc/mingw-w64-common/copyright "$folder/licences/mingw-w64-copyright.txt"
  cp "$root/LICENSE" "$folder/licences/orvex-LICENSE.txt"
  cp "$root/windows/zip/README.txt" "$folder/"
  # Windows's own tools want CR LF in text files.
  find "$folder" -name '*.txt' -exec sed -i 's/\r*$/\r/' {} +
  (cd "$out/zip" && zip -q -r -X "$out/Rudo-windows-x64.zip" Rudo)
  say "zip written to $out/Rudo-windows-x64.zip ($(du -k "$out/Rudo-windows-x64.zip" | cut -f1) KiB)"
}

started=$(date +%s)
ensure_libraries
build_game
write_zip
say "built in $(seconds_since "$started")"

case "$mode" in
  --test)
    started=$(date +%s)
    "$root/web/test/desktop-reference.sh" "$out/desktop" || die "the desktop reference picture could not be made"
    "$root/windows/test/play_under_wine.sh" "$out/Rudo-windows-x64.zip" "$out/desktop/title.bmp" "$out/wine-test"
    say "Wine test took $(seconds_since "$started")"
    ;;
esac
