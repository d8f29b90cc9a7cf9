#!/usr/bin/env bash
# Installs the Debian packages that are missing, on Debian 12 (bookworm) and Debian 13 (trixie):
#
#   install-deps.sh            building and playing the game
#   install-deps.sh --test     the same and everything scripts/test.sh needs (tests, packaging checks, fuzzing)
#   install-deps.sh --bench    the same and everything scripts/bench.sh needs
#   install-deps.sh --stress   the same as --test and stress-ng, for scripts/stress-tests.sh --load stress-ng
#   install-deps.sh --sound-servers  only PipeWire (with wireplumber and pipewire-pulse) and PulseAudio, which the
#                              tests of label sound-server start privately; Debian enables their user services
#                              for every user's next login, so that a desktop's own sound may change
#   install-deps.sh --web      only what scripts/web.sh needs to build the page (Emscripten, and the tools that
#                              build the libraries from Debian's sources), not the desktop build's packages
#   install-deps.sh --browser  only the browsers web.sh --test plays the page in (Chromium, Firefox ESR, WebKitGTK
#                              with its WebDriver, and Xvfb, PulseAudio and node-ws to run them), and --timing
#   install-deps.sh --windows  only what scripts/windows.sh needs to cross-build for Windows (MinGW-w64, and the
#                              tools that build the libraries from Debian's sources)
#   install-deps.sh --wine     only Wine and the X tools, in which windows.sh --test and --timing run the game
#
# Options can be combined; with --test or --bench, --sound-servers, --web, --browser, --windows and --wine add to
# the desktop build's packages.
# Runs apt-get update once when something is missing, through sudo when not root.
set -euo pipefail

# One list per purpose; add a package to the list of what needs it. An entry "a|b" is the first of a and b that
# the release has; @CLANG@ stands for the major version of the clang that the clang package installs.
build_packages=(g++ cmake make pkg-config libsdl2-dev libx11-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev zlib1g-dev)
# Liberation Sans Narrow has a package of its own from Debian 13 on; Debian 12 has it in fonts-liberation.
play_packages=("fonts-liberation-sans-narrow|fonts-liberation")
# The test build also compiles the benchmarks, so that they keep compiling.
test_packages=(googletest libgtest-dev libbenchmark-dev libpng-dev libxtst-dev xvfb xdotool imagemagick x11-utils appstream
  desktop-file-utils file dpkg-dev lintian man-db openbox weston shellcheck
  python3-dev pybind11-dev python3-numpy python3-pytest python3-matplotlib python3-build python3-setuptools python3-wheel
  python3-venv)
# Installing these enables pipewire, pipewire-pulse, wireplumber and pulseaudio as systemd user services: an option
# of their own, never part of --test.
sound_server_packages=(pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon pulseaudio pulseaudio-utils
  python3-numpy)
fuzz_packages=(clang "libclang-rt-@CLANG@-dev")
bench_packages=(ninja-build libbenchmark-dev libpng-dev time xvfb)
stress_packages=(stress-ng util-linux)
web_packages=(emscripten dpkg-dev python3 python3-fonttools python3-pil cmake make
  "fonts-liberation-sans-narrow|fonts-liberation" gzip brotli)
# PulseAudio lets Firefox start the page's sound; like --sound-servers, it enables its user service.
browser_packages=(chromium firefox-esr webkit2gtk-driver xvfb pulseaudio node-ws)
# wixl builds the installer; python3-gi and gir1.2-libmsi-1.0 set its summary (windows/installer/summary.py);
# googletest's sources (/usr/src/googletest) are built for Windows for the tests run under Wine.
windows_packages=(g++-mingw-w64-x86-64 mingw-w64-tools dpkg-dev cmake make zip icoutils
  "fonts-liberation-sans-narrow|fonts-liberation" wixl python3 python3-gi gir1.2-libmsi-1.0 googletest)
# msitools reads the installer's tables (msiinfo) in its test; openbox minimises and restores the game's window.
wine_packages=(wine wine64 xvfb xdotool imagemagick x11-utils unzip icoutils binutils python3 msitools openbox)

wanted=()
desktop=yes
[ $# -gt 0 ] && desktop=
for option in "$@"; do
  case $option in
    --test) wanted+=("${test_packages[@]}" "${fuzz_packages[@]}") desktop=yes ;;
    --bench) wanted+=("${bench_packages[@]}") desktop=yes ;;
    --stress) wanted+=("${test_packages[@]}" "${stress_packages[@]}") desktop=yes ;;
    --sound-servers) wanted+=("${sound_server_packages[@]}") ;;
    --web) wanted+=("${web_packages[@]}") ;;
    --browser) wanted+=("${browser_packages[@]}") ;;
    --windows) wanted+=("${windows_packages[@]}") ;;
    --wine) wanted+=("${wine_packages[@]}") ;;
    *) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
[ -n "$desktop" ] && wanted=("${build_packages[@]}" "${play_packages[@]}" "${wanted[@]}")

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# A package apt does not know has no candidate line at all.
available() {
  local candidate
  candidate=$(apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: *//p' | grep -v '(none)') || true
  [ -n "$candidate" ]
}

# The major version of clang: of the installed clang package, else of the one apt would install.
clang_major() {
  local depends
  if installed clang; then
    depends=$(dpkg-query -W -f='${Depends}' clang)
  else
    depends=$(apt-cache show --no-all-versions clang 2>/dev/null | sed -n 's/^Depends: //p')
  fi
  grep -o 'clang-[0-9][0-9]*' <<<"$depends" | head -1 | cut -d- -f2
}

# The package an entry stands for on this release, from the package lists apt has at the moment.
resolve() {
  local entry=$1 choice
  if [[ $entry == *@CLANG@* ]]; then
    local major
    major=$(clang_major)
    [ -n "$major" ] || { echo "${entry//@CLANG@/N}"; return; }
    entry=${entry//@CLANG@/$major}
  fi
  if [[ $entry == *"|"* ]]; then
    IFS='|' read -ra choices <<<"$entry"
    for choice in "${choices[@]}"; do installed "$choice" && { echo "$choice"; return; }; done
    for choice in "${choices[@]}"; do available "$choice" && { echo "$choice"; return; }; done
    echo "${choices[-1]}"
    return
  fi
  echo "$entry"
}

missing_packages() {
  local entry p
  declare -A seen=()
  for entry in "${wanted[@]}"; do
    p=$(resolve "$entry")
    [ -n "${seen[$p]:-}" ] && continue
    seen[$p]=1
    installed "$p" || echo "$p"
  done
}

mapfile -t missing < <(missing_packages)
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "These packages are missing and there is no sudo: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update -q
# With fresh package lists, the names that depend on the release are decided again.
mapfile -t missing < <(missing_packages)
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q \
  --no-install-recommends "${missing[@]}"
