#!/usr/bin/env bash
# The launcher's command line: --help (or -h) and --version print and exit 0, --records starts the program with
# ORVEX_RECORDS_TABLE=1 (it prints the best landings), anything else is refused in one line that names the wrong
# argument as given and --help, with exit code 2, and the game is not started. Without arguments it starts the program in the
# data folder with no arguments and the window class of the menu entry. The launcher is put into a scratch tree
# laid out as installed, with a stand-in program that records how it was started.
set -u
launcher=$1
version=$2
desktop_file=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$scratch/games" "$scratch/lib/games/orvex" "$scratch/share/games/orvex"
cp "$launcher" "$scratch/games/rudo"
cat >"$scratch/lib/games/orvex/rudo" <<'PROGRAM'
#!/bin/sh
{ echo "dir=$(pwd)"; echo "args=$#"; echo "x11=${SDL_VIDEO_X11_WMCLASS-unset}"
  echo "wayland=${SDL_VIDEO_WAYLAND_WMCLASS-unset}"; echo "records=${ORVEX_RECORDS_TABLE-unset}"
  echo "replay=${ORVEX_REPLAY-unset}"; } >"$STARTED"
PROGRAM
chmod +x "$scratch/lib/games/orvex/rudo"
rudo=$scratch/games/rudo
export STARTED=$scratch/started

run() {  # runs the launcher with the given arguments; sets code, out, err
  rm -f "$STARTED"
  (cd / && "$rudo" "$@") >"$scratch/out" 2>"$scratch/err"
  code=$?
  out=$(cat "$scratch/out")
  err=$(cat "$scratch/err")
}

for help in --help -h; do
  run "$help"
  [ "$code" -eq 0 ] || fail "$help: exit code $code"
  [ -z "$err" ] || fail "$help wrote to stderr: $err"
  [ ! -e "$STARTED" ] || fail "$help started the game"
  for want in "Usage: rudo [-h | --help | --version | --records | --replay FILE|last|best]" "man 6 rudo" ORVEX_DATA_DIR ORVEX_SCALE ORVEX_RANDOM_SEED \
              ORVEX_EXIT_AFTER_FIRST_FRAME SDL_VIDEODRIVER SDL_AUDIODRIVER SDL_WAVE_TRUNCATION Space "Up arrow" \
              "Page Up" F11 Alt+Enter F2 --records "--replay FILE|last|best" .local/share/orvex Esc "<S>ound" Gamepad Start Back shoulder \
              "(now: $(cd "$scratch/share/games/orvex" && pwd))"; do
    case $out in *"$want"*) ;; *) fail "$help does not say \"$want\": $out" ;; esac
  done
  [ "$help" = --help ] && help_text=$out
  [ "$out" = "$help_text" ] || fail "-h does not print what --help prints"
  echo "ok: $help"
done

run --version
[ "$code" -eq 0 ] || fail "--version: exit code $code"
[ "$out" = "rudo (Orvex) $version" ] || fail "--version printed \"$out\", not \"rudo (Orvex) $version\""
{ [ -z "$err" ] && [ ! -e "$STARTED" ]; } || fail "--version: stderr \"$err\" or the game started"
echo "ok: --version"

# Wrong arguments, one case per line: the arguments (an empty field is one empty argument), then after a "|" the
# one the error must name
while IFS='|' read -r line named; do
  read -ra args <<<"$line"
  [ -z "$line" ] && args=("")
  run "${args[@]}"
  [ "$code" -eq 2 ] || fail "\"$line\": exit code $code, not 2"
  [ -z "$out" ] || fail "\"$line\" printed on stdout: $out"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "\"$line\": not a one-line error: $err"
  case $err in "rudo: "*"'$named'"*"--help"*) ;; *) fail "\"$line\": the error does not name '$named' and --help: $err" ;; esac
  [ ! -e "$STARTED" ] || fail "\"$line\" started the game"
done <<'CASES'
-v|-v
--HELP|--HELP
--help=1|--help=1
--helpx|--helpx
--version2|--version2
--help --version|--version
--version extra|extra
--help extra|extra
-h extra|extra
-h -h|-h
play --help|play
--|--
-|-
|
play|play
--records extra|extra
--records --records|--records
--record|--record
--replay|--replay
--replay last extra|extra
--replay last --replay|--replay
--records --replay|--replay
--replays last|--replays
CASES
echo "ok: wrong arguments are refused"

run
[ "$code" -eq 0 ] || fail "no argument: exit code $code: $err"
[ -e "$STARTED" ] || fail "no argument: the program was not started"
class=$(basename "$desktop_file" .desktop)
grep -qx "StartupWMClass=$class" "$desktop_file" || fail "$desktop_file has no StartupWMClass=$class"
expected="dir=$(cd "$scratch/share/games/orvex" && pwd -P)
args=0
x11=$class
wayland=$class
records=unset
replay=unset"
[ "$(cat "$STARTED")" = "$expected" ] || fail "the program was started as: $(cat "$STARTED")"
echo "ok: the program starts in the data folder, with no arguments and the window class $class"

run --records
[ "$code" -eq 0 ] || fail "--records: exit code $code: $err"
grep -qx "records=1" "$STARTED" 2>/dev/null || fail "--records did not start the program with ORVEX_RECORDS_TABLE=1"
grep -qx "args=0" "$STARTED" || fail "--records started the program with arguments"
echo "ok: --records asks the program for the table"

# --replay names a kept game: last, best, or a file, made absolute from the folder rudo is started in
mkdir -p "$scratch/games-here"
while read -r given wanted; do
  rm -f "$STARTED"
  (cd "$scratch/games-here" && "$rudo" --replay "$given") >"$scratch/out" 2>"$scratch/err"
  code=$?
  [ "$code" -eq 0 ] || fail "--replay $given: exit code $code: $(cat "$scratch/err")"
  want=${wanted//@here@/$(cd "$scratch/games-here" && pwd)}
  grep -qxF "replay=$want" "$STARTED" 2>/dev/null ||
    fail "--replay $given started the program with $(grep replay= "$STARTED" 2>/dev/null), not ORVEX_REPLAY=$want"
  grep -qx "args=0" "$STARTED" || fail "--replay $given started the program with arguments"
done <<'REPLAYS'
last last
best best
/tmp/a.replay /tmp/a.replay
a.replay @here@/a.replay
sub/-x.replay @here@/sub/-x.replay
REPLAYS
echo "ok: --replay names the kept game to the program"

# ORVEX_DATA_DIR names any folder, also one named like an option of cd; relative to where rudo is started.
mkdir -p "$scratch/here"
for name in -P -L - --; do
  mkdir -p "$scratch/here/$name"
  rm -f "$STARTED"
  (cd "$scratch/here" && ORVEX_DATA_DIR=$name "$rudo") >"$scratch/out" 2>"$scratch/err"
  code=$?
  [ "$code" -eq 0 ] || fail "ORVEX_DATA_DIR=$name: exit code $code: $(cat "$scratch/err")"
  dir=$(sed -n 's/^dir=//p' "$STARTED" 2>/dev/null)
  [ "$dir" = "$(cd "$scratch/here/./$name" && pwd -P)" ] || fail "ORVEX_DATA_DIR=$name: the program was started in \"$dir\""
  (cd "$scratch/here" && ORVEX_DATA_DIR=$name "$rudo" --help) >"$scratch/out" 2>&1
  grep -qF "(now: $(cd "$scratch/here/./$name" && pwd))" "$scratch/out" ||
    fail "ORVEX_DATA_DIR=$name: --help does not name the folder: $(grep now: "$scratch/out")"
done
echo "ok: ORVEX_DATA_DIR names folders called -P, -L, - and --"

# A relative ORVEX_DATA_DIR is the folder of that name in the working folder, also with CDPATH exported and
# holding one of the same name: the launcher enters exactly the folder named and prints nothing on stdout. One
# case per line: the name, then whether the working folder has it (a name only CDPATH holds is not entered).
mkdir -p "$scratch/cdpath"
while read -r name in_here; do
  mkdir -p "$scratch/cdpath/$name"
  [ "$in_here" = yes ] && mkdir -p "$scratch/here/$name"
  rm -f "$STARTED"
  (cd "$scratch/here" && CDPATH=$scratch/cdpath ORVEX_DATA_DIR=$name "$rudo") >"$scratch/out" 2>"$scratch/err"
  code=$?
  [ ! -s "$scratch/out" ] || fail "CDPATH, ORVEX_DATA_DIR=$name: printed on stdout: $(cat "$scratch/out")"
  if [ "$in_here" = yes ]; then
    [ "$code" -eq 0 ] || fail "CDPATH, ORVEX_DATA_DIR=$name: exit code $code: $(cat "$scratch/err")"
    dir=$(sed -n 's/^dir=//p' "$STARTED" 2>/dev/null)
    [ "$dir" = "$(cd "$scratch/here/./$name" && pwd -P)" ] ||
      fail "CDPATH, ORVEX_DATA_DIR=$name: the program was started in \"$dir\", not in the working folder's $name"
    (cd "$scratch/here" && CDPATH=$scratch/cdpath ORVEX_DATA_DIR=$name "$rudo" --help) >"$scratch/out" 2>&1
    grep -qF "(now: $(cd "$scratch/here/./$name" && pwd))" "$scratch/out" ||
      fail "CDPATH, ORVEX_DATA_DIR=$name: --help names another folder: $(grep now: "$scratch/out")"
  else
    [ "$code" -eq 1 ] || fail "CDPATH, ORVEX_DATA_DIR=$name (only in CDPATH): exit code $code, not 1"
    [ ! -e "$STARTED" ] || fail "CDPATH, ORVEX_DATA_DIR=$name (only in CDPATH): the game started"
    grep -qF "cannot enter the game's data folder $name" "$scratch/err" ||
      fail "CDPATH, ORVEX_DATA_DIR=$name (only in CDPATH): unclear message: $(cat "$scratch/err")"
  fi
done <<'CASES'
data yes
sub/data yes
-P yes
elsewhere no
CASES
echo "ok: a relative ORVEX_DATA_DIR is entered from the working folder, never from CDPATH, silently"
echo "launcher tests passed"
