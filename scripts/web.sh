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

# The cache is good for this compiler and this recipe; anything else builds it anew.
stamp_text() {
  emcc --version | head -n 1
  cross_recipe | sha256sum
}

# The same link flags for the game and for the timing program; the game's pictures and sounds go in the folder
# given (the game's own: where the desktop package keeps them, and the page runs the program there).
link_flags() {
  local flags=(-fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    -sENVIRONMENT=web "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['\$autoResumeAudioContext','\$dynCall']"
    --preload-file "$root/assets@${1:-/}")
  echo "${flags[*]}"
}

build_game() {
  local game=$out/game web=$root/web/cmake
  say "building the game for the browser in $game"
  emcmake cmake -S "$root" -B "$game" -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF -DORVEX_BENCH=OFF \
    -DORVEX_TOOLS=OFF -DORVEX_HARDENING=OFF \
    -DORVEX_CROSS_PREFIX="$prefix" -DCMAKE_MODULE_PATH="$web" -DSDL2_DIR="$web" -DSDL2_ttf_DIR="$web" \
    -DSDL2_mixer_DIR="$web" -DCMAKE_CXX_FLAGS=-fexceptions -DCMAKE_EXE_LINKER_FLAGS="$(link_flags /usr/share/games/orvex)" \
    >"$out/game-configure.log" 2>&1 || die "configuring the game failed; its log: $out/game-configure.log"
  cmake --build "$game" --target rudo -j"$jobs" || die "building the game failed"
}

write_site() {
  local site=$out/site font package source
  rm -rf "$site"
  mkdir -p "$site/fonts" "$site/licences" "$site/icons"
  cp "$root/web/site/page.js" "$root/web/site/page.css" "$root/web/site/manifest.webmanifest" "$site/"
  cp "$out/game/rudo.js" "$out/game/rudo.wasm" "$out/game/rudo.data" "$site/"
  cp "$root/packaging/icons/48x48/studio.moonworks.Orvex.png" "$site/icons/orvex-48.png"
  cp "$root/packaging/icons/256x256/studio.moonworks.Orvex.png" "$site/icons/orvex-256.png"
  # The font, and beside it its copyright and licence and where its source is.
  font=$(find_font)
  package=$(dpkg-query -S "$font" | head -n 1 | cut -d: -f1)
  source=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$package")
  cp "$font" "$site/fonts/"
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
  em++ -std=c++20 -O2 -fexceptions -Wall -Wextra -Werror -I"$root" "$root/web/timing/LoopTiming.cpp" \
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
