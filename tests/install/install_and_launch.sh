#!/usr/bin/env bash
# Installs the game with `cmake --install` and from its Debian package into scratch folders, both in the Debian
# games layout, validates the desktop files, then starts each installed launcher from an unrelated folder in a
# real X window and checks that the title screen is drawn, that the window's class is the menu entry's name
# (which docks use to show its name and icon), and that Esc ends it with exit code 0.
# shellcheck source-path=SCRIPTDIR
set -u
build=$1
source=$2
scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# 1. cmake --install into a prefix
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
installed_files="games/rudo lib/games/orvex/rudo share/games/orvex/qor0.bmp share/games/orvex/qor10.bmp
  share/games/orvex/rudo02.wav share/applications/studio.moonworks.Orvex.desktop
  share/metainfo/studio.moonworks.Orvex.metainfo.xml share/man/man6/rudo.6.gz
  share/doc/orvex/copyright share/doc/orvex/changelog.gz"
icon_sizes="16 24 32 48 64 128 256"
for size in $icon_sizes; do
  installed_files+=" share/icons/hicolor/${size}x$size/apps/studio.moonworks.Orvex.png"
done
for f in $installed_files; do
  [ -e "$prefix/$f" ] || fail "cmake --install left out $f"
done
if ! { [ -x "$prefix/games/rudo" ] && [ -x "$prefix/lib/games/orvex/rudo" ]; }; then
  fail "the launcher or the program is not executable"
fi
[ "$(find "$prefix/share/games/orvex" -mindepth 1 -maxdepth 1 | wc -l)" -eq 14 ] || fail "the data folder should hold the 11 pictures and 3 sounds only"
desktop-file-validate "$prefix/share/applications/studio.moonworks.Orvex.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/studio.moonworks.Orvex.metainfo.xml" || fail "appstreamcli validate"
for size in $icon_sizes; do
  file=$(file -b "$prefix/share/icons/hicolor/${size}x$size/apps/studio.moonworks.Orvex.png")
  case $file in "PNG image data, $size x $size"*) ;; *) fail "the ${size}x$size icon is no $size x $size PNG: $file" ;; esac
done

# 2. the Debian package, unpacked into a scratch root
(cd "$build" && cpack -G DEB -B "$scratch/deb" >/dev/null) || fail "cpack"
deb=$(find "$scratch/deb" -maxdepth 1 -name 'orvex_*.deb' 2>/dev/null | head -1)
[ -f "$deb" ] || fail "no .deb was made"
depends=$(dpkg-deb -f "$deb" Depends)
for p in "libsdl2-2.0-0 (>=" "libsdl2-ttf-2.0-0 (>=" "libsdl2-mixer-2.0-0 (>=" "libfontconfig1 (>=" "libc6 (>=" \
         "fonts-liberation-sans-narrow | fonts-liberation (<< 1:2)"; do
  case $depends in *"$p"*) ;; *) fail "the package does not depend on $p: $depends" ;; esac
done
# Every dependency holds on this machine, which has what the game needs installed (on Debian 12 and 13 alike)
satisfied() {  # one alternative: "name" or "name (op version)"
  local name op version installed
  read -r name op version <<<"${1//[()]/ }"
  installed=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null) || return 1
  case $installed in "install ok installed "*) ;; *) return 1 ;; esac
  [ -z "$op" ] || dpkg --compare-versions "${installed##* }" "$op" "$version"
}
IFS=, read -ra groups <<<"$depends"
for group in "${groups[@]}"; do
  held=
  IFS='|' read -ra alternatives <<<"$group"
  for alternative in "${alternatives[@]}"; do satisfied "$alternative" && { held=1; break; }; done
  [ -n "$held" ] || fail "the package's dependency \"${group# }\" does not hold here: $depends"
done
dpkg -x "$deb" "$scratch/root" || fail "dpkg -x"
for f in $installed_files; do
  [ -e "$scratch/root/usr/$f" ] || fail "the package has no /usr/$f"
done
case $(file -b "$scratch/root/usr/lib/games/orvex/rudo") in *", stripped"*) ;; *) fail "the packaged program is not stripped" ;; esac
zcat "$scratch/root/usr/share/doc/orvex/changelog.gz" | head -1 | grep -q "^orvex (" || fail "changelog.gz is no Debian changelog"

# 3. each launcher, from another folder, in a real window on a private Xvfb
export ORVEX_SCREEN=${ORVEX_SCREEN:-$build/tests/screen/orvex_screen}
[ -x "$ORVEX_SCREEN" ] || fail "no checker at $ORVEX_SCREEN (the target orvex_screen)"
# shellcheck source=../support/xvfb.sh
source "$source/tests/support/xvfb.sh"
# shellcheck source=../support/screen.sh
source "$source/tests/support/screen.sh"
display=
start_xvfb "$scratch" || fail "no Xvfb display could be started"
export DISPLAY=$display SDL_AUDIODRIVER=dummy

# The limit of each wait below, in seconds: enough for a busy machine, never waited for by a working game.
readonly WAIT=45
deadline() { echo $(($(date +%s) + WAIT)); }
before() { [ "$(date +%s)" -lt "$1" ]; }

# The frame lines of the drawing area, which is moved to (240, 20), on the screen; what was seen in frames.
frame_lines_drawn() {
  frames=$("$checker" wait --at 240,20 --timeout 0 all-yellow:frame_top all-yellow:frame_bottom 2>&1) && return 0
  frames=$(echo "$frames" | tr '\n' ' ')
  return 1
}
# A property of the window, asked again while the X server does not answer (a single call can fail).
property() {  # WINDOW NAME
  local value
  within "$WAIT" read_property "$1" "$2" || return 1
  echo "$value"
}
read_property() { value=$(xprop -id "$1" "$2" 2>/dev/null); }

launch() {
  local launcher=$1 label=$2
  mkdir -p "$scratch/elsewhere"
  (cd "$scratch/elsewhere" && exec "$launcher") 2>"$scratch/err" &
  local pid=$!
  local win='' end
  end=$(deadline)
  # Each search is asked again: one fails (BadWindow) when a window goes away while it looks.
  while [ -z "$win" ] && before "$end"; do
    kill -0 "$pid" 2>/dev/null || break
    # the window of this launch's process (the launcher execs the program), not one of the last launch's
    win=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Orvex$' 2>/dev/null | head -1)
    [ -n "$win" ] || sleep 0.1
  done
  [ -n "$win" ] || { kill "$pid"; fail "$label: no window within $WAIT s; stderr: $(cat "$scratch/err")"; }
  local frames="not read yet"
  end=$(deadline)
  while before "$end"; do
    # the game places its window itself once it is shown; move it fully on screen after that (again and
    # again: the same place each time, until the frame lines are seen there)
    xdotool windowmove "$win" 240 20 2>/dev/null
    frame_lines_drawn && { frames=held; break; }
    sleep 0.1
  done
  [ "$frames" = held ] || { kill "$pid"; fail "$label: the frame lines are not drawn within $WAIT s: $frames"; }
  [ -s "$scratch/err" ] && { kill "$pid"; fail "$label: stderr: $(cat "$scratch/err")"; }
  # The class (and instance) of the window is the menu entry's name, as its StartupWMClass says
  local class
  class=$(property "$win" WM_CLASS)
  [ "$class" = "WM_CLASS(STRING) = \"$app_id\", \"$app_id\"" ] || { kill "$pid"; fail "$label: the window's $class"; }
  # and it carries the 48 x 48 icon itself, for window managers that do not look up the menu entry
  case $(property "$win" _NET_WM_ICON | head -2) in
    "_NET_WM_ICON(CARDINAL) = "*"Icon (48 x 48):"*) ;;
    *) kill "$pid"; fail "$label: the window has no 48 x 48 icon" ;;
  esac
  # One server serves every launch: give the window the keyboard, then press Esc as a real key (XTEST)
  timeout "$WAIT" xdotool windowfocus --sync "$win" key Escape ||
    { kill "$pid"; fail "$label: xdotool could not press Esc"; }
  local code=
  end=$(deadline)
  while kill -0 "$pid" 2>/dev/null && before "$end"; do sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "$label: Esc did not end the game within $WAIT s"; }
  wait "$pid"; code=$?
  [ "$code" -eq 0 ] || fail "$label: exit code $code"
  echo "ok: $label drew the title screen in a window of class $app_id and ended with 0"
}

app_id=$(basename "$prefix/share/applications/"*.desktop .desktop)
grep -qx "StartupWMClass=$app_id" "$prefix/share/applications/$app_id.desktop" || fail "StartupWMClass is not $app_id"
launch "$prefix/games/rudo" "cmake --install launcher"
launch "$scratch/root/usr/games/rudo" "Debian package launcher"

# 4. the data folder can be chosen; a wrong one is said plainly
ORVEX_DATA_DIR=$scratch/nowhere "$prefix/games/rudo" 2>"$scratch/err" && fail "a missing data folder started the game"
grep -q "cannot enter the game's data folder $scratch/nowhere" "$scratch/err" || fail "unclear message: $(cat "$scratch/err")"
cp -r "$prefix/share/games/orvex" "$scratch/mydata"
ORVEX_DATA_DIR=$scratch/mydata launch "$prefix/games/rudo" "launcher with ORVEX_DATA_DIR"
echo "install tests passed"
