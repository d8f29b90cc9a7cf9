#!/usr/bin/env bash
# The game for 64-bit Windows, cross-built with Debian's MinGW-w64 from Debian's own packages and sources:
#   windows.sh            builds rudo.exe, the zip a player unpacks, build-windows/Rudo-windows-x64.zip, and the
#                         installer of the same files for one user, build-windows/Rudo-windows-x64.msi
#   windows.sh --test     builds them, installs, upgrades and removes the installer under Wine, plays the
#                         unpacked zip under Wine on a private Xvfb, judged by the desktop build's checker, and
#                         runs the tests that need no display, cross-built, under Wine
#   windows.sh --timing   builds the loop benchmark for Windows and runs it under Wine (docs/windows.md)
# SDL2, SDL2_ttf, SDL2_mixer, FreeType and HarfBuzz are built once from `apt-get source` into a cache:
# build-windows/cache, or ORVEX_WINDOWS_CACHE (for example /var/cache/orvex-windows, so that CI keeps it outside
# the clone); for --test, GoogleTest too, from the sources Debian's googletest package ships (/usr/src/googletest),
# into the cache's folder googletest.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-windows
mkdir -p "$out"
cache=${ORVEX_WINDOWS_CACHE:-$out/cache}
jobs=$(($(nproc) < 6 ? $(nproc) : 6))
mode=${1:-build}
case "$mode" in
  build | --test | --timing) ;;
  *)
    echo "usage: scripts/windows.sh [--test | --timing]" >&2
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
    "$root/scripts/install-deps.sh" --test  # the desktop build's checker, which plays the test in Wine's window
    ;;
  --timing) "$root/scripts/install-deps.sh" --windows --wine ;;
  *) "$root/scripts/install-deps.sh" --windows ;;
esac

readonly HOST=x86_64-w64-mingw32
prefix=$cache/prefix
toolchain=$root/windows/cmake/mingw-w64-x86_64.cmake
cross_target=Windows
cross_cmake=(cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVEX_CROSS_PREFIX="$prefix")

# shellcheck source=lib/debian-sources.sh
source "$root/scripts/lib/debian-sources.sh"
# shellcheck source=lib/cross-libraries.sh
source "$root/scripts/lib/cross-libraries.sh"

# The cache is good for this compiler, this recipe and this toolchain file; anything else builds it anew. The
# checkout's folder is left out, so that every clone and worktree shares one cache.
stamp_text() {
  "$HOST-g++-posix" --version | head -n 1
  { cross_recipe | sed "s|$root/|<source>/|g"; cat "$toolchain"; } | sha256sum
}

# Configures the tree in DIR for Windows against the cached libraries, with the extra options given.
configure_for_windows() {
  local dir=$1 cm=$root/windows/cmake
  shift
  "${cross_cmake[@]}" -S "$root" -B "$dir" \
    -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF -DORVEX_BENCH=OFF -DORVEX_TOOLS=OFF -DORVEX_HARDENING=OFF \
    -DCMAKE_MODULE_PATH="$cm" -DSDL2_DIR="$cm" -DSDL2_ttf_DIR="$cm" -DSDL2_mixer_DIR="$cm" "$@"
}

# The time the exe's header and the zip's entries carry: SOURCE_DATE_EPOCH when it is set, else the commit's time,
# else (a tree without git) the changelog's.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$root/packaging/changelog" -S Timestamp)
fi
export SOURCE_DATE_EPOCH

# GoogleTest for Windows in $cache/googletest, built from /usr/src/googletest unless the cache holds one built
# with the same compiler, package version, toolchain file and recipe. A stamp of its own, so that the other
# libraries stay cached when the googletest package changes.
ensure_googletest() {
  local gtest=$cache/googletest stamp started
  stamp=$(
    "$HOST-g++-posix" --version | head -n 1
    dpkg-query -W -f='${Version}\n' googletest
    { declare -f ensure_googletest; cat "$toolchain"; } | sha256sum
  )
  mkdir -p "$cache/logs"
  exec 9>"$cache/.lock"
  flock 9
  if [ -f "$gtest/.built" ] && [ "$(cat "$gtest/.built")" = "$stamp" ]; then
    say "GoogleTest from the cache $gtest"
  else
    started=$(date +%s)
    say "building GoogleTest for Windows from /usr/src/googletest into $gtest"
    rm -rf "$gtest" "$cache/work/googletest"
    { "${cross_cmake[@]}" -S /usr/src/googletest -B "$cache/work/googletest" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$gtest" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF &&
      cmake --build "$cache/work/googletest" -j"$jobs" && cmake --install "$cache/work/googletest"; } \
      >"$cache/logs/googletest.log" 2>&1 || die "building GoogleTest failed; its log: $cache/logs/googletest.log"
    rm -rf "$cache/work/googletest"
    echo "$stamp" >"$gtest/.built"
    say "GoogleTest built in $(seconds_since "$started")"
  fi
  exec 9>&-
}

# The tests that need no display (tests/unit/wine.cmake), cross-built in build-windows/tests and run under Wine.
run_unit_tests() {
  local tests=$out/tests started
  started=$(date +%s)
  ensure_googletest
  say "building the tests for Windows in $tests"
  configure_for_windows "$tests" -DORVEX_TESTS=ON -DGTest_DIR="$cache/googletest/lib/cmake/GTest" \
    >"$out/tests-configure.log" 2>&1 || die "configuring the tests failed; its log: $out/tests-configure.log"
  cmake --build "$tests" -j"$jobs" --target orvex_tests orvex_replay orvex_replay_tests orvex_robustness_tests \
    >"$out/tests-build.log" 2>&1 ||
    { tail -n 40 "$out/tests-build.log" >&2; die "building the tests failed; its log: $out/tests-build.log"; }
  say "tests built in $(seconds_since "$started")"
  started=$(date +%s)
  "$root/windows/test/unit_tests.sh" "$tests" "$(find_font)" "$out/wine-unit" ||
    die "the tests under Wine failed; their logs are in $out/wine-unit"
  say "the tests under Wine ran in $(seconds_since "$started")"
}

# rudo.exe linked statically (the C++ runtime and threads too): one file that needs only Windows's own DLLs.
build_game() {
  local game=$out/game
  say "building the game for Windows in $game"
  configure_for_windows "$game" -DCMAKE_EXE_LINKER_FLAGS="-static -mwindows" \
    >"$out/game-configure.log" 2>&1 || die "configuring the game failed; its log: $out/game-configure.log"
  cmake --build "$game" --target rudo -j"$jobs" >"$out/game-build.log" 2>&1 ||
    { tail -n 40 "$out/game-build.log" >&2; die "building the game failed; its log: $out/game-build.log"; }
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
  # The same bytes from any folder at any time: the entries in one order, with one mode and SOURCE_DATE_EPOCH's
  # time (zip keeps local time, so in UTC), without the extra fields of owners and Unix times.
  find "$folder" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
  chmod 755 "$folder/rudo.exe"
  find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$out/zip" && find Rudo -print | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$out/Rudo-windows-x64.zip")
  say "zip written to $out/Rudo-windows-x64.zip ($(du -k "$out/Rudo-windows-x64.zip" | cut -f1) KiB)"
}

# Prints the name-based GUID (upper case, without braces) of the text $2 in the namespace of the GUID $1.
name_guid() {
  /usr/bin/python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' "$1" "$2"
}

# The zip's folder as the installer's components (WiX), under INSTALLDIR: one component for each file, whose GUID
# wixl makes from its path, and every Id made from the path too (wixl-heat draws the folders' Ids at random).
installer_files() {
  local folder=$out/zip/Rudo path id sub ids=()
  # The components of the files right in the folder $1 (relative to the zip's folder, '' for itself).
  components_in() {
    local file
    while read -r file; do
      path=${1:+$1/}$file
      [[ $path =~ ^[A-Za-z0-9._/-]+$ ]] || { echo "a file name the installer cannot take: $path" >&2; return 1; }
      id=${path//[^A-Za-z0-9]/_}
      ids+=("$id")
      echo "      <Component Id=\"cmp_$id\" Guid=\"*\">"
      echo "        <File Id=\"fil_$id\" KeyPath=\"yes\" Source=\"\$(var.Source)/$path\" />"
      echo '      </Component>'
    done < <(find "$folder/$1" -mindepth 1 -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort)
  }
  echo '<?xml version="1.0" encoding="utf-8"?>'
  echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi"><Fragment>'
  echo '  <DirectoryRef Id="INSTALLDIR">'
  components_in '' || return 1
  # The zip's folders are one deep (fonts, licences).
  while read -r sub; do
    [[ $sub =~ ^[A-Za-z0-9._-]+$ ]] || { echo "a folder name the installer cannot take: $sub" >&2; return 1; }
    echo "    <Directory Id=\"dir_${sub//[^A-Za-z0-9]/_}\" Name=\"$sub\">"
    components_in "$sub" || return 1
    echo '    </Directory>'
  done < <(find "$folder" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | LC_ALL=C sort)
  [ -z "$(find "$folder" -mindepth 2 -type d)" ] || { echo "the zip has folders two deep" >&2; return 1; }
  echo '  </DirectoryRef>'
  echo '  <ComponentGroup Id="GameFiles">'
  for id in "${ids[@]}"; do echo "    <ComponentRef Id=\"cmp_$id\" />"; done
  echo '  </ComponentGroup>'
  echo '</Fragment></Wix>'
}

# The installer of the zip's folder (windows/installer/orvex.wxs), built with wixl into $2, for version $1 (the
# game's own, from the build's installer.vars, when empty). Every version has a ProductCode of its own, made from
# the version; the package code is made from the contents and the times are SOURCE_DATE_EPOCH, so that the same
# sources give the same bytes.
write_msi() {
  local version=$1 msi=$2 work=$out/msi name value upgrade code
  local vars=$out/game/windows-resources/installer.vars defines=()
  [ -f "$vars" ] || die "the game's build wrote no $vars"
  while IFS='=' read -r name value; do
    if [ "$name" = Version ]; then
      [ -n "$version" ] && value=$version
      version=$value
    fi
    defines+=(-D "$name=$value")
  done <"$vars"
  upgrade=$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$root/windows/installer/orvex.wxs")
  [ -n "$upgrade" ] || die "windows/installer/orvex.wxs has no UpgradeCode"
  [ -n "$version" ] || die "$vars gives no Version"
  code=$(name_guid "$upgrade" "$version")
  rm -rf "$work"
  mkdir -p "$work" "$(dirname "$msi")"
  installer_files >"$work/files.wxs" || die "the zip's folder could not be listed for the installer"
  # wixl takes the files' paths as relative ones, from build-windows/.
  (cd "$out" && wixl -a x64 "${defines[@]}" -D ProductCode="$code" -D Source=zip/Rudo \
    -D Icon=game/windows-resources/rudo.ico -o "$msi" "$root/windows/installer/orvex.wxs" "$work/files.wxs") \
    >"$work/wixl.log" 2>&1 || { cat "$work/wixl.log" >&2; die "wixl could not build $msi"; }
  # wixl goes on past what it does not know (an attribute, an Id it cannot find) with a word on stderr only.
  [ ! -s "$work/wixl.log" ] || { cat "$work/wixl.log" >&2; die "wixl did not take all of the installer's source"; }
  code=$(cat "$root/windows/installer/orvex.wxs" "$work/files.wxs" "$out/Rudo-windows-x64.zip" | sha256sum)
  /usr/bin/python3 "$root/windows/installer/summary.py" "$msi" "{$(name_guid "$upgrade" "${code%% *}")}" \
    "$SOURCE_DATE_EPOCH" || die "the summary of $msi could not be set"
  say "installer written to $msi ($(du -k "$msi" | cut -f1) KiB)"
}

# bench/loop_bench.cpp for Windows, a console program, with the font beside it; run under Wine in a prefix
# of its own, on SDL's dummy video and audio drivers, at 1 ms and a few other intervals.
run_timing() {
  local bench=$out/bench cm=$root/windows/cmake
  say "building the loop benchmark for Windows in $bench"
  configure_for_windows "$bench" -DCMAKE_PROJECT_INCLUDE="$cm/LoopBench.cmake" \
    >"$out/bench-configure.log" 2>&1 || die "configuring the benchmark failed; its log: $out/bench-configure.log"
  cmake --build "$bench" --target orvex_loop_bench -j"$jobs" >"$out/bench-build.log" 2>&1 ||
    { tail -n 40 "$out/bench-build.log" >&2; die "building the benchmark failed; its log: $out/bench-build.log"; }
  mkdir -p "$bench/fonts"
  cp "$(find_font)" "$bench/fonts/"
  export WINEPREFIX=$out/wine-timing/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$out/wine-timing"
  [ -f "$WINEPREFIX/system.reg" ] || wine wineboot -i >"$out/wine-timing/wineboot.log" 2>&1 ||
    die "wineboot could not make the prefix; its log: $out/wine-timing/wineboot.log"
  say "the loop benchmark under $(wine --version) on $(nproc) cores (load average $(cut -d' ' -f1 /proc/loadavg))"
  (cd "$root/assets" && wine "$bench/orvex_loop_bench.exe" --flight-only --seconds 3 --intervals 1,2,5,10,16) |
    tr -d '\r' | tee "$out/timing.txt"
  wineserver -k 2>/dev/null || true
  say "figures kept in $out/timing.txt"
}

# The zip built again from a copy of the sources in another folder, a later time, must be the same bytes.
check_reproducible() {
  local copy=$out/reproduce/another-folder/orvex
  say "building the zip again from $copy"
  rm -rf "$out/reproduce"
  mkdir -p "$copy"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$copy"
  ORVEX_WINDOWS_CACHE=$cache "$copy/scripts/windows.sh" >"$out/reproduce.log" 2>&1 ||
    die "building from $copy failed; its log: $out/reproduce.log"
  ! grep -q -a -e "$root" -e "$copy" "$copy/build-windows/zip/Rudo/rudo.exe" ||
    die "rudo.exe names the folder it was built in"
  cmp "$out/zip/Rudo/rudo.exe" "$copy/build-windows/zip/Rudo/rudo.exe" ||
    die "rudo.exe built in $copy is not the same file as the one built in $root"
  cmp "$out/Rudo-windows-x64.zip" "$copy/build-windows/Rudo-windows-x64.zip" ||
    die "the zip built in $copy is not the same file as the one built in $root"
  cmp "$out/Rudo-windows-x64.msi" "$copy/build-windows/Rudo-windows-x64.msi" ||
    die "the installer built in $copy is not the same file as the one built in $root"
  echo "ok (reproducible): rudo.exe, the zip and the installer built in $copy are the same bytes as those built in $root"
}

started=$(date +%s)
ensure_libraries
if [ "$mode" = --timing ]; then
  run_timing
  exit 0
fi
build_game
write_zip
write_msi "" "$out/Rudo-windows-x64.msi"
say "built in $(seconds_since "$started")"

case "$mode" in
  --test)
    started=$(date +%s)
    "$root/windows/test/check_exe.sh" "$out/zip/Rudo/rudo.exe" || die "rudo.exe's resources or imports are not right"
    check_reproducible
    # The installer under Wine: installed, run again, replaced by the next version, the older refused, removed.
    next=$(sed -n 's/^Version=//p' "$out/game/windows-resources/installer.vars")
    next=${next%.*}.$((${next##*.} + 1))
    write_msi "$next" "$out/msi-next/Rudo-windows-x64.msi"
    # The checker of the desktop build plays the test's scripts against the off-screen game's pictures.
    cmake -S "$root" -B "$out/desktop" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_TESTS=ON -DORVEX_BENCH=OFF \
      >"$out/desktop-configure.log" 2>&1 || die "configuring the desktop build failed: $out/desktop-configure.log"
    cmake --build "$out/desktop" --target orvex_screen -j"$jobs" >"$out/desktop-build.log" 2>&1 ||
      die "building the checker failed; its log: $out/desktop-build.log"
    "$root/windows/test/msi_under_wine.sh" "$out/Rudo-windows-x64.msi" "$out/msi-next/Rudo-windows-x64.msi" \
      "$out/Rudo-windows-x64.zip" "$out/desktop/tests/screen/orvex_screen" "$out/wine-msi"
    "$root/windows/test/play_under_wine.sh" "$out/Rudo-windows-x64.zip" "$out/desktop/tests/screen/orvex_screen" \
      "$out/wine-test"
    run_unit_tests
    say "Wine test took $(seconds_since "$started")"
    ;;
esac
