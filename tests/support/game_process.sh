# Stopping the game and the private X server that a script playing it in a window started (sourced by them).
#
#   stop_game    ends the game of $game_pid, if any: SIGTERM, which the game turns into a quit event, then
#                SIGKILL when it has not ended within 10 s; clears game_pid (no test's result rests on it)
#   cleanup      stop_game, then stops the Xvfb of $xvfb_pid and removes the folder $work: the scripts' EXIT trap
# shellcheck shell=bash
: "${game_pid=}" "${xvfb_pid=}" "${work:?}"
stop_game() {
  [ -n "$game_pid" ] || return 0
  kill -TERM "$game_pid" 2>/dev/null
  local end=$(($(date +%s) + 10))
  while kill -0 "$game_pid" 2>/dev/null && [ "$(date +%s)" -lt "$end" ]; do sleep 0.1; done
  kill -KILL "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=
}
cleanup() {
  stop_game
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
