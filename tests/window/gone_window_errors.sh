#!/usr/bin/env bash
# Runs the X error check (gone_window_errors.cpp, the program PROGRAM) on a private Xvfb.
set -u
program=$1
source "$(dirname "$(realpath "$0")")/../support/xvfb.sh"
work=$(mktemp -d)
xvfb_pid=
display=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" || { echo "FAIL: no Xvfb"; exit 1; }
DISPLAY=$display SDL_VIDEODRIVER=x11 "$program"
