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
# SIGTERM is the quit request once SDL has taken the signal over; before that it would kill the program. Its
# handler shows in the process's caught signals (SigCgt, bit 15 - 1). The limit is for a busy machine.
catches_sigterm() {
  local mask
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null)
  [ -n "$mask" ] && (((16#$mask >> 14) & 1))
}
end=$(($(date +%s) + 60))
until catches_sigterm; do
  kill -0 "$pid" 2>/dev/null || break
  if [ "$(date +%s)" -ge "$end" ]; then
    echo "rudo did not take over SIGTERM within 60 s:"; cat "$err"; kill -KILL "$pid"; exit 1
  fi
  sleep 0.05
done
# Nothing to wait for: this checks that the game does not end by itself during this time.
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
