# The libraries a cross build links statically, built from Debian's sources into a cache, for scripts/web.sh
# (the browser, with Emscripten) and scripts/windows.sh (Windows, with MinGW-w64): the same recipe for both, only
# the configure command differs.
#
# Exports:
#   SOURCES            the source packages: libsdl2 libsdl2-ttf libsdl2-mixer freetype harfbuzz
#   build_libraries    SDL2, FreeType, HarfBuzz, SDL2_ttf and SDL2_mixer built and installed into $prefix (the
#                      logs in $cache/logs), and their copyright files and versions in $cache/licences
#   cross_recipe       prints the recipe (these functions and the configure command), for the cache's stamp
#   find_font          prints the font file the game is given (LiberationSansNarrow-Regular.ttf)
# Needs from the caller: `cache`, `prefix`, `jobs`; the array `cross_cmake`, the configure command with the
# target's options (for example `emcmake cmake`, or `cmake -DCMAKE_TOOLCHAIN_FILE=...`), given -S, -B and the
# options of each library after it; `cross_target`, what the messages say it is for ("the browser"); and
# `say MESSAGE`, `die MESSAGE` and `source_dir PACKAGE` (scripts/lib/debian-sources.sh). The caller may also
# define `cross_library_options NAME SOURCE`, which prints more configure options for the library NAME (one a
# line) and may adjust its unpacked SOURCE; they are part of the recipe. Needs cmake and dpkg-parsechangelog
# (dpkg-dev).

# shellcheck shell=bash
: "${cache:?}" "${prefix:?}" "${jobs:?}" "${cross_cmake:?}" "${cross_target:?}"

readonly SOURCES=(libsdl2 libsdl2-ttf libsdl2-mixer freetype harfbuzz)

# Configures, builds and installs one CMake project into the prefix, as a static library.
build_one() {
  local name=$1 src=$2
  shift 2
  local work=$cache/work/$name extra=() options
  rm -rf "$work"
  say "building $name for $cross_target"
  if declare -F cross_library_options >/dev/null; then
    options=$(cross_library_options "$name" "$src") || die "preparing $name for $cross_target failed"
    [ -z "$options" ] || mapfile -t extra <<<"$options"
  fi
  if ! { "${cross_cmake[@]}" -S "$src" -B "$work" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" "${extra[@]}" &&
    cmake --build "$work" -j"$jobs" && cmake --install "$work"; } >"$cache/logs/$name.log" 2>&1; then
    die "building $name failed; its log: $cache/logs/$name.log"
  fi
  rm -rf "$work"
}

# SDL2 with the target's video and audio; FreeType without optional compressors; HarfBuzz without the system's
# shapers and SDL2_ttf with it, as Debian builds SDL2_ttf (its shaping places the glyphs, so the texts match the
# desktop's pixel for pixel); SDL2_mixer with wave files only (the game's cues). SDL2_ttf and SDL2_mixer take
# the SDL2 just built.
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
  # Their copyright files, for what is handed to players.
  rm -rf "$cache/licences"
  mkdir -p "$cache/licences"
  local s dir
  for s in "${SOURCES[@]}"; do
    dir=$(source_dir "$s")
    cp "$dir/debian/copyright" "$cache/licences/$s-copyright.txt"
    echo "$s $(dpkg-parsechangelog -l "$dir/debian/changelog" -S Version)" >>"$cache/licences/versions"
  done
}

cross_recipe() {
  declare -f build_libraries build_one
  if declare -F cross_library_options >/dev/null; then declare -f cross_library_options; fi
  echo "${cross_cmake[*]}"
}

find_font() {
  local file
  for file in /usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf \
    /usr/share/fonts/truetype/liberation-sans-narrow/LiberationSansNarrow-Regular.ttf; do
    [ -f "$file" ] && echo "$file" && return 0
  done
  find /usr/share/fonts -name LiberationSansNarrow-Regular.ttf -print -quit | grep . ||
    die "no LiberationSansNarrow-Regular.ttf under /usr/share/fonts (Debian package fonts-liberation)"
}
