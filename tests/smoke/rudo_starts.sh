#!/usr/bin/env bash
# Starts the real program headless in the assets folder, sees it stay up, asks it to quit, expects exit 0.
set -u
rudo=$1
assets=$2
err=$(mktemp)
trap 'rm -f "$err"' EXIT
cd "$assets" || exit 1
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$rudo" 2>"$err" &
pid=$!
sleep 1.5
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "rudo ended by itself with code $?:"; cat "$err"; exit 1
fi
kill -TERM "$pid"  # SDL turns this into the window's quit event
wait "$pid"
code=$?
if [ "$code" -ne 0 ]; then echo "rudo exited with $code:"; cat "$err"; exit 1; fi
if [ -s "$err" ]; then echo "rudo wrote to stderr:"; cat "$err"; exit 1; fi
echo "rudo started headless and exited with 0"
