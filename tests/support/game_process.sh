# Stopping the game and the private X server that a script playing it in a window started (sourced by them).
#
#   stop_game    ends the game of $game_pid, if any: SIGTERM, which the game turns into a quit event, then
#                SIGKILL when it has not ended within 3 s; clears game_pid
#   cleanup      stop_game, then stops the Xvfb of $xvfb_pid and removes the folder $work: the scripts' EXIT trap
stop_game() {
  [ -n "$game_pid" ] || return 0
  kill -TERM "$game_pid" 2>/dev/null
  for _ in $(seq 30); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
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
