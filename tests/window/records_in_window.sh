#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The player's kept games in a real X window on a private Xvfb (XDG_DATA_HOME in the session's scratch folder):
#
#   records_in_window.sh RUDO ASSETS keep   a free fall lost on the ground (screen/scripts/records-loss.replay),
#                                           then a game flown onto the pad by keys paced by the clock; each
#                                           verdict leaves a kept game that says how it ended; F2 shows the
#                                           best landings over the field, the next key takes them away and
#                                           leaves the picture as it was; Esc; the program with
#                                           ORVEX_RECORDS_TABLE=1 (rudo --records) lists the landing; with
#                                           ORVEX_REPLAY=last (rudo --replay last) the window plays the landing
#                                           again and comes to rest on the very picture of its verdict; Esc
#   records_in_window.sh RUDO ASSETS end-sigterm | end-close
#                                           a free fall lost on the ground (screen/scripts/records-end.replay)
#                                           and kept, the window at rest on its verdict; then SIGTERM, or the
#                                           window's close button as a window manager sends it (needs
#                                           ORVEX_CLOSE_REQUEST): the program ends with 0, saying nothing, and
#                                           the kept game is there byte for byte as it was, still ending on the
#                                           picture the window showed
#   records_in_window.sh RUDO ASSETS mid-sigterm | mid-close
#                                           the same lost game kept, then Page Up to 99 ms a tick, Space, and
#                                           SIGTERM or the close button in the next game's flight: the program ends with 0, the folder holds
#                                           the lost game as it was and nothing else (the unfinished game is
#                                           not kept, no part of a file is left)
set -u
rudo=$(realpath -e "$1" 2>/dev/null) || { echo "FAIL: no game program at $1"; exit 1; }
assets=$(realpath -e "$2" 2>/dev/null) || { echo "FAIL: no assets folder at $2"; exit 1; }
mode=${3:-}
# shellcheck source=../support/window_session.sh
source "$(dirname "$(realpath "$0")")/../support/window_session.sh"
scripts=$(dirname "$(realpath "$0")")/../screen/scripts
kept=$XDG_DATA_HOME/orvex

# The kept games whose verdict was the outcome given (1 lost, 2 landed): how many.
kept_count() {
  local n=0 file
  for file in "$kept"/*.replay; do
    [ -f "$file" ] && grep -qx "# outcome $1" "$file" && n=$((n + 1))
  done
  echo "$n"
}
kept_is() {  # OUTCOME COUNT
  last="$(kept_count "$1") kept games with outcome $1 in $kept: $(find "$kept" -mindepth 1 -printf "%f " 2>/dev/null)"
  [ "$(kept_count "$1")" -eq "$2" ]
}

# Flies the game that Space starts onto the pad under the ship at 99 ms a tick: eight ticks of free fall, then
# one thrust a tick, which holds the fall at 2 a tick. The keys keep to the clock from the start, so that a
# key sent late is made up by the next ones; nothing on the screen says when a tick has run.
fly_onto_pad() {
  local start next i
  key space
  start=$(date +%s%N)
  for ((i = 8; i < 330; i++)); do
    next=$((start + i * 99000000 + 50000000))
    now=$(date +%s%N)
    [ "$now" -lt "$next" ] && sleep "$(printf '0.%09d' $((next - now)))"
    send_keys Up || true
  done
}

# The kept game FILE ends on the very picture the window shows now.
ends_on_window() {
  shot
  "$checker" check "$work/area.png" "picture=$1" >"$work/seen" 2>&1 && return 0
  last=$(tr '\n' ' ' <"$work/seen")
  return 1
}

# Each file of the folder with the digest of its bytes, hidden ones too.
folder_state() {
  (cd "$kept" && find . -mindepth 1 -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}

# The program ended as the case names it (sigterm or close), which it must do with 0 and nothing on stderr.
end_program() {
  case $1 in
    sigterm) kill -TERM "$game_pid" || fail "SIGTERM could not be sent" ;;
    close)
      [ -x "${ORVEX_CLOSE_REQUEST:-}" ] || fail "ORVEX_CLOSE_REQUEST names no program that asks a window to close"
      "$ORVEX_CLOSE_REQUEST" "$win" 2>>"$work/xdotool.log" || fail "the close request could not be sent"
      ;;
  esac
  local code
  wait_for_end "$EXIT_WAIT"
  last=
  [ "$code" = running ] && fail "the game was still running $EXIT_WAIT s after the $1"
  [ "$code" -eq 0 ] || fail "the $1 ended the game with exit code $code, not 0"
  [ -s "$work/err" ] && fail "the game wrote to stderr at the $1"
  ok "the $1 ended the game with exit code 0"
}

# The end of the program, by SIGTERM or the close button ($2), at rest after a kept game (end) or in the
# flight of the next one (mid).
end_with_games() {  # end|mid sigterm|close
  start_x_session 1024x768x24
  ORVEX_RANDOM_SEED=$("$checker" seed "$scripts/records-end.replay") start_game "$assets"
  find_and_place_window
  play_script "$scripts/records-end.replay"
  poll "$WAIT" "the lost game was not kept" kept_is 1 1
  local file before after
  file=$(grep -lx '# outcome 1' "$kept"/*.replay)
  # kept at the verdict, and kept again once the explosion has ended, the window then at rest
  poll "$WAIT" "the kept game does not end on the picture of the window at rest" ends_on_window "$file"
  cp "$work/area.png" "$work/verdict.png"
  before=$(folder_state)
  if [ "$1" = mid ]; then
    # the slowest game, so that its free fall lasts seconds (31 ticks): the end comes well before its verdict
    local ups=()
    for ((i = 0; i < 39; i++)); do ups+=(Prior); done
    key "${ups[@]}"
    wait_until "$WAIT" "Page Up did not slow the game to 99 ms a tick" "text:speed_number:23=  99"
    key space
    wait_until "$WAIT" "Space did not start the next game" no-yellow:result_line no-yellow:score_line
    ok "the next game is in flight"
  fi
  end_program "$2"
  after=$(folder_state)
  last="before: $before; after: $after"
  [ "$after" = "$before" ] || fail "the $2 changed the kept games"
  "$checker" check "$work/verdict.png" "picture=$file" >"$work/seen" 2>&1 ||
    { last=$(tr '\n' ' ' <"$work/seen"); fail "the kept game no longer ends on the picture of the window at rest"; }
  ok "the kept game is there as it was, and nothing else"
}

case $mode in
  end-sigterm) end_with_games end sigterm ;;
  end-close) end_with_games end close ;;
  mid-sigterm) end_with_games mid sigterm ;;
  mid-close) end_with_games mid close ;;
  keep)
    start_x_session 1024x768x24
    ORVEX_RANDOM_SEED=$("$checker" seed "$scripts/records-loss.replay") start_game "$assets"
    find_and_place_window
    play_script "$scripts/records-loss.replay"
    poll "$WAIT" "the lost game was not kept" kept_is 1 1
    ok "the lost game is kept"
    fly_onto_pad
    wait_until "$FALL_WAIT" "the flight to the pad has no verdict" yellow:result_line
    poll "$WAIT" "the landing was not kept" kept_is 2 1
    kept_is 1 1 || fail "the lost game is no longer kept as it was"
    ok "the landing is kept beside the lost game"
    shot
    cp "$work/area.png" "$work/landed.png"
    key F2
    wait_until "$WAIT" "F2 did not show the best landings" all-yellow:best_landings_frame_top \
      all-yellow:best_landings_frame_bottom yellow:best_landings_title
    key space
    wait_until "$WAIT" "the next key did not take the best landings away" "picture=$work/landed.png"
    ok "F2 shows the best landings until the next key"
    quit_with_escape
    touchdown=$(sed -n 's/^# touchdown //p' "$(grep -lx '# outcome 2' "$kept"/*.replay)")
    table=$(ORVEX_RECORDS_TABLE=1 "$rudo" 2>&1) || fail "the table of the best landings was not printed: $table"
    speed=$(printf '%.2f' "$touchdown")
    printf '%s\n' "$table" | grep -Eq "^1\.  +$speed  " || fail "the table does not list the landing at $speed: $table"
    printf '%s\n' "$table" | grep -q "none yet" || fail "the table has landings of level 2: $table"
    ok "the table lists the landing at $speed"
    ORVEX_REPLAY=last start_game "$assets"
    find_and_place_window
    wait_until "$FALL_WAIT" "the replay did not end on the landing's verdict as played" "picture=$work/landed.png"
    ok "--replay last ends on the picture of the landing's verdict"
    quit_with_escape
    ;;
  *)
    echo "usage: $0 RUDO ASSETS keep|end-sigterm|end-close|mid-sigterm|mid-close" >&2
    exit 2
    ;;
esac
