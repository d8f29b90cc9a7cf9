#!/usr/bin/env bash
# The game in a web page, built with Emscripten from Debian's own packages and sources:
#   web.sh            builds the static site build-web/site/ (the page, the program, its data, the font's licence)
#   web.sh --serve    builds it and serves it on 127.0.0.1 (ORVEX_WEB_PORT, default 8080) for a player, each file
#                     compressed (brotli or gzip) where the browser accepts it
#   web.sh --test     builds it and plays it in Chromium, Firefox ESR and WebKitGTK (ORVEX_WEB_ENGINES names fewer,
#                     say "firefox webkit"), its pictures judged by the screen checker
#   web.sh --timing   builds it and measures in headless Chromium how well the page keeps the tick schedule,
#                     and how long the page takes to load at a given link speed
# SDL2, SDL2_ttf, SDL2_mixer, FreeType and HarfBuzz are built once from `apt-get source` into a cache:
# build-web/cache, or ORVEX_WEB_CACHE (for example /var/cache/orvex-web, so that CI keeps it outside the clone).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-web
mkdir -p "$out"
cache=${ORVEX_WEB_CACHE:-$out/cache}
jobs=$(($(nproc) < 6 ? $(nproc) : 6))
mode=${1:-build}
case "$mode" in
  build | --serve | --test | --timing) ;;
  *)
    echo "usage: scripts/web.sh [--serve | --test | --timing]" >&2
    exit 2
    ;;
esac

say() { echo "web.sh: $*"; }
die() {
  echo "web.sh: $*" >&2
  exit 1
}
seconds_since() { echo "$(($(date +%s) - $1)) s"; }

# The packages the page's build needs, and the browsers to play it in (scripts/install-deps.sh has the lists).
case "$mode" in
  --test)
    "$root/scripts/install-deps.sh" --web --browser
    "$root/scripts/install-deps.sh" --test  # the desktop build and its screen checker, which judge the page
    ;;
  --timing) "$root/scripts/install-deps.sh" --web --browser ;;
  *) "$root/scripts/install-deps.sh" --web ;;
esac

# Debian's emscripten runs its JavaScript tools with node, which must find Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

prefix=$cache/prefix
cross_target="the browser"
cross_cmake=(emcmake cmake -DCMAKE_FIND_ROOT_PATH="$prefix")

# shellcheck source=lib/debian-sources.sh
source "$root/scripts/lib/debian-sources.sh"
# shellcheck source=lib/cross-libraries.sh
source "$root/scripts/lib/cross-libraries.sh"

# What a page needs of each library, which keeps the download small (docs/web.md, "The download"); each option
# is one line. All are made for size (-Oz). SDL2 without its renderers, GL, haptics, HID devices, sensors, power,
# locale and URL parts, YUV pictures and run-length blits (the page draws through the window's own framebuffer);
# FreeType with only the TrueType driver and its two rasterizers, without compressed, variable, bitmap, colour,
# Mac and SVG fonts (the game's font is a plain hinted TrueType font, drawn by its own instructions);
# HarfBuzz without what a static TrueType font shaped left to right through FreeType never uses (Apple's
# tables, CFF, colour, bitmaps, variations, vertical text, glyph drawing, names, debugging and its traces'
# function names, three-letter language tags, feature parameters, rarely used lookups, and the fallbacks of
# other scripts); SDL2_mixer without music decoders (the game loads its cues with SDL and plays them as chunks).
cross_library_options() {
  echo "-DCMAKE_C_FLAGS_RELEASE=-Oz -DNDEBUG"
  echo "-DCMAKE_CXX_FLAGS_RELEASE=-Oz -DNDEBUG"
  case "$1" in
    SDL2)
      printf '%s\n' -DSDL_RENDER=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF \
        -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_DISKAUDIO=OFF -DSDL_OFFSCREEN=OFF \
        "-DCMAKE_C_FLAGS=-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0"
      ;;
    FreeType)
      printf 'FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )\nFT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )\n' >"$2/include/freetype/config/ftmodule.h"
      local option
      for option in FT_CONFIG_OPTION_USE_ZLIB FT_CONFIG_OPTION_POSTSCRIPT_NAMES FT_CONFIG_OPTION_ADOBE_GLYPH_LIST \
        FT_CONFIG_OPTION_MAC_FONTS FT_CONFIG_OPTION_SVG TT_CONFIG_OPTION_EMBEDDED_BITMAPS \
        TT_CONFIG_OPTION_COLOR_LAYERS TT_CONFIG_OPTION_GX_VAR_SUPPORT TT_CONFIG_OPTION_BDF; do
        sed -i "s@^#define $option\$@/* #define $option (not in a page) */@" "$2/include/freetype/config/ftoption.h"
      done
      ;;
    HarfBuzz)
      # Its traces name their functions even with debugging off (80 kB of names in the program): none in a page.
      sed -i 's@^#define HB_FUNC __PRETTY_FUNCTION__$@#define HB_FUNC "" /* no function names in a page */@' \
        "$2/src/hb.hh"
      local macro flags=""
      for macro in HB_MINI HB_NDEBUG HB_NO_MT HB_NO_ATEXIT HB_NO_ERRNO HB_NO_GETENV HB_NO_SETLOCALE HB_NO_MMAP \
        HB_NO_OPEN HB_NO_BUFFER_MESSAGE HB_NO_BUFFER_SERIALIZE HB_NO_BUFFER_VERIFY HB_NO_BITMAP HB_NO_CFF \
        HB_NO_COLOR HB_NO_PAINT HB_NO_DRAW HB_NO_MATH HB_NO_META HB_NO_NAME HB_NO_STYLE HB_NO_VAR HB_NO_VERTICAL \
        HB_NO_OT_FONT_GLYPH_NAMES HB_NO_FACE_COLLECT_UNICODES HB_NO_LAYOUT_COLLECT_GLYPHS HB_NO_LAYOUT_UNUSED \
        HB_NO_EMOJI_SEQUENCES HB_NO_OT_SHAPER_ARABIC_FALLBACK HB_NO_OT_SHAPER_HEBREW_FALLBACK \
        HB_NO_OT_SHAPER_THAI_FALLBACK HB_NO_OT_SHAPER_VOWEL_CONSTRAINTS HB_NO_OT_SHAPER_MYANMAR_ZAWGYI \
        HB_NO_LANGUAGE_LONG HB_NO_LAYOUT_FEATURE_PARAMS HB_NO_LAYOUT_RARELY_USED; do
        flags+=" -D$macro"
      done
      echo "-DCMAKE_CXX_FLAGS=${flags# }"
      ;;
    SDL2_mixer) printf '%s\n' -DSDL2MIXER_WAVE=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_GME=OFF ;;
  esac
}

# The cache is good for this compiler and this recipe; anything else builds it anew.
stamp_text() {
  emcc --version | head -n 1
  cross_recipe | sha256sum
}

# The same link flags for the game and for the timing program; the game's pictures and sounds go in the folder
# given (the game's own: where the desktop package keeps them, and the page runs the program there). The
# program allocates with emmalloc, smaller than dlmalloc: it allocates little once it plays.
link_flags() {
  local flags=(-fexceptions -sMALLOC=emmalloc -sASYNCIFY -sASYNCIFY_REMOVE=@"$out/asyncify-remove.json"
    -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    -sENVIRONMENT=web -lidbfs.js "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['\$autoResumeAudioContext','\$dynCall']"
    --pre-js "$root/web/unpack-sounds.js" --preload-file "$out/assets@${1:-/}")
  echo "${flags[*]}"
}

# What Asyncify need not instrument (it would otherwise instrument every function that calls through a
# pointer, since such a call might reach a sleep): code that never sleeps and calls back into nothing that does.
# FreeType and HarfBuzz call only themselves, the allocator and the font file's reads; SDL's pixel and sample
# converters and wave reader, formatted printing and number scanning likewise. (emmalloc calls through no
# pointer, and the program holds no C++ streams, so neither needs naming.)
write_asyncify_remove() {
  local names=('FT_*' 'ft_*' 'TT_*' 'tt_*' 'sfnt_*' 'gray_*' 'Load_Glyph*' 'load_truetype_glyph' 'hb_*' '_hb_*'
    '*OT::*' 'Blit*' 'SDL_Blit*' 'SDL_LowerBlit*' 'SDL_ConvertPixels*' 'SDL_FillRect*' 'SDL_Convert_*'
    'SDL_ResampleCVT*' 'SDL_LoadWAV_RW' 'printf_core' 'fmt_fp' '__floatscan' 'qsort')
  printf '["%s"]\n' "$(printf '%s\n' "${names[@]}" | paste -sd, - | sed 's/,/","/g')" >"$out/asyncify-remove.json"
}

# The game's pictures and sounds as the program's data packs them for the download: each 16-bit PCM wave file
# with its samples as differences from the one before, high bytes and low bytes apart, which brotli packs by a
# fifth better (web/unpack-sounds.js restores the file byte for byte before the program starts).
pack_assets() {
  rm -rf "$out/assets"
  mkdir -p "$out/assets"
  /usr/bin/python3 "$root/web/pack-sounds.py" "$root/assets" "$out/assets" || die "packing the game's sounds failed"
}

build_game() {
  local game=$out/game web=$root/web/cmake
  say "building the game for the browser in $game"
  # Made for size (-Oz, compiled and linked), as the libraries are.
  emcmake cmake -S "$root" -B "$game" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG" \
    -DORVEX_TESTS=OFF -DORVEX_BENCH=OFF \
    -DORVEX_TOOLS=OFF -DORVEX_HARDENING=OFF \
    -DORVEX_CROSS_PREFIX="$prefix" -DCMAKE_MODULE_PATH="$web" -DSDL2_DIR="$web" -DSDL2_ttf_DIR="$web" \
    -DSDL2_mixer_DIR="$web" -DCMAKE_CXX_FLAGS=-fexceptions -DCMAKE_EXE_LINKER_FLAGS="$(link_flags /usr/share/games/orvex)" \
    >"$out/game-configure.log" 2>&1 || die "configuring the game failed; its log: $out/game-configure.log"
  cmake --build "$game" --target rudo -j"$jobs" || die "building the game failed"
}

# The font cut down to the glyphs of the characters the game draws in a page, all of them ASCII (its messages
# are; error boxes are the browser's own), with everything else of the font kept as it is: the hinting
# instructions, the kerning and other layout tables for those glyphs, the names and notices. The texts are
# drawn the same, pixel for pixel (the test compares the page's pictures with the desktop's, which uses the
# whole font).
subset_font() {
  /usr/bin/python3 -m fontTools.subset "$1" --output-file="$2" --unicodes=U+0020-007E --layout-features='*' \
    --name-IDs='*' --name-languages='*' --name-legacy --notdef-outline --glyph-names --legacy-kern \
    --hinting-tables='*' --drop-tables=FFTM 2>/dev/null || die "cutting the font $1 down failed"
}

write_site() {
  local site=$out/site font package source
  rm -rf "$site"
  mkdir -p "$site/fonts" "$site/licences" "$site/icons"
  cp "$root/web/site/page.js" "$root/web/site/game-state.js" "$root/web/site/records.js" \
    "$root/web/site/page.css" "$root/web/site/manifest.webmanifest" "$site/"
  cp "$out/game/rudo.js" "$out/game/rudo.wasm" "$out/game/rudo.data" "$site/"
  cp "$root/packaging/icons/48x48/studio.moonworks.Orvex.png" "$site/icons/orvex-48.png"
  # The large icon, which Chromium fetches on a first visit for its installability check, packed tighter (the
  # same pixels).
  /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2], optimize=True)' \
    "$root/packaging/icons/256x256/studio.moonworks.Orvex.png" "$site/icons/orvex-256.png" ||
    die "packing the large icon failed"
  # The font, and beside it its copyright and licence and where its source is.
  font=$(find_font)
  package=$(dpkg-query -S "$font" | head -n 1 | cut -d: -f1)
  source=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$package")
  subset_font "$font" "$site/fonts/$(basename "$font")"
  cp "/usr/share/doc/$package/copyright" "$site/fonts/copyright.txt"
  cp /usr/share/common-licenses/GPL-2 "$site/fonts/GPL-2.txt"
  sed -e "s|@FONT@|$(basename "$font")|g" -e "s|@PACKAGE@|$package|g" -e "s|@SOURCE@|${source% *}|g" \
    -e "s|@VERSION@|${source#* }|g" "$root/web/site/fonts.html" >"$site/fonts/index.html"
  # The game's licence, the libraries' copyright files as their Debian source packages give them, and
  # Emscripten's, whose runtime libraries are compiled into the program.
  cp "$root/LICENSE" "$site/licences/orvex-LICENSE.txt"
  cp "$cache/licences/"*-copyright.txt "$site/licences/"
  cp /usr/share/doc/emscripten/copyright "$site/licences/emscripten-copyright.txt"
  cp /usr/share/emscripten/system/lib/libc/musl/COPYRIGHT "$site/licences/musl-COPYRIGHT.txt"
  local rows="" name version
  while read -r name version; do
    rows+="<li><a href=\"$name-copyright.txt\">$name</a> $version</li>"
  done <"$cache/licences/versions"
  sed -e "s|@ROWS@|$rows|" -e "s|@EMSCRIPTEN@|<code>emscripten</code> $(dpkg-query -W -f='${Version}' emscripten)|" \
    "$root/web/site/licences.html" >"$site/licences/index.html"
  # The page knows the sizes of what it downloads, to say how far it is.
  local sizes
  sizes=$(printf '{"wasm":%d,"data":%d,"font":%d}' "$(stat -c %s "$site/rudo.wasm")" \
    "$(stat -c %s "$site/rudo.data")" "$(stat -c %s "$site/fonts/$(basename "$font")")")
  sed -e "s|@SIZES@|$sizes|" "$root/web/site/index.html" >"$site/index.html"
  # The service worker keeps every file of the site (the folders by their own addresses), under a name that
  # changes with their contents: the build's version, which the page also names on every file it asks for.
  local files version
  files=$(cd "$site" && find . -type f ! -name sw.js | sort | sed -e 's#^\./##' -e 's#\(^\|/\)index\.html$#\1#' \
    -e 's#^$#./#' -e 's#.*#"&"#' | paste -sd, -)
  version=$(cd "$site" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum | cut -c1-16)
  sed -e "s|@VERSION@|$version|" -e "s|@FILES@|$files|" "$root/web/site/sw.js" >"$site/sw.js"
  sed -i -e "s|@VERSION@|$version|g" "$site/index.html"
  # Each file also compressed, for servers that send the compressed file to a browser that takes it.
  local file
  while IFS= read -r -d '' file; do
    gzip -9 -n -k "$file"
    brotli -q 11 -k "$file"
  done < <(find "$site" -type f \( -name '*.html' -o -name '*.js' -o -name '*.css' -o -name '*.wasm' -o \
    -name '*.data' -o -name '*.ttf' -o -name '*.txt' -o -name '*.webmanifest' \) -print0)
  say "site written to $site ($(du -sb --exclude='*.gz' --exclude='*.br' "$site" | cut -f1) bytes; with brotli" \
    "$(find "$site" -name '*.br' -print0 | du -cb --files0-from=- | tail -n 1 | cut -f1) for what it compresses)"
}

build_timing() {
  local timing=$out/timing game=$out/game
  mkdir -p "$timing"
  say "building the timing page in $timing"
  # shellcheck disable=SC2046
  em++ -std=c++20 -Oz -fexceptions -Wall -Wextra -Werror -I"$root" "$root/web/timing/LoopTiming.cpp" \
    "$game/liborvex_game.a" "$game/platform/liborvex_platform.a" "$prefix/lib/libSDL2_mixer.a" \
    "$prefix/lib/libSDL2_ttf.a" "$prefix/lib/libharfbuzz.a" "$prefix/lib/libfreetype.a" "$prefix/lib/libSDL2.a" \
    $(link_flags /) \
    -o "$timing/timing.js" || die "building the timing program failed"
  cp "$root/web/timing/index.html" "$timing/"
  mkdir -p "$timing/fonts"
  cp "$(find_font)" "$timing/fonts/"
}

started=$(date +%s)
ensure_libraries
write_asyncify_remove
pack_assets
build_game
write_site
say "built in $(seconds_since "$started")"

case "$mode" in
  --serve)
    port=${ORVEX_WEB_PORT:-8080}
    say "Orvex is served at http://127.0.0.1:$port/ (Ctrl-C stops)"
    exec /usr/bin/python3 "$root/web/serve.py" --port "$port" "$out/site"
    ;;
  --test)
    started=$(date +%s)
    checker=$("$root/web/test/desktop-reference.sh" "$out/desktop") ||
      die "the desktop reference picture or the screen checker could not be made"
    read -r -a engines <<<"${ORVEX_WEB_ENGINES:-chromium firefox webkit}"
    ORVEX_SCREEN=$checker node "$root/web/test/play.mjs" "$out/site" "$out/desktop/title.bmp" "$out/test-shots" \
      "${engines[@]}"
    say "browser test took $(seconds_since "$started")"
    ;;
  --timing)
    build_timing
    node "$root/web/test/timing.mjs" "$out/timing"
    node "$root/web/test/load.mjs" "$out/site"
    ;;
esac
