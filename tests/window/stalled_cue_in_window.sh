#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# A cue file whose reads stall, in a real X window on a private Xvfb: the sound on, the free fall lost on the
# ground, whose verdict plays rudo02.wav; ORVEX_STALL_READS names the library that stalls its reads
# (tests/sound/stall_reads.cpp):
#
#   stalled_cue_in_window.sh RUDO ASSETS header-then-samples   its header reads, its samples' reads stall: the
#                                                    verdict is drawn, keys are answered, the next game's
#                                                    verdict comes too; once the reads go on the game goes on
#                                                    and Esc ends it with 0
#   stalled_cue_in_window.sh RUDO ASSETS first-byte  the same with every read stalling from the first byte
#   stalled_cue_in_window.sh RUDO ASSETS header-then-samples-sigterm   SIGTERM while the reads stall ends the
#                                                    game with 0
#   stalled_cue_in_window.sh RUDO ASSETS first-byte-sigterm    the same from the first byte
#   stalled_cue_in_window.sh RUDO ASSETS slow-reads  each read of the cue takes 150 ms: the verdict and the
#                                                    next game come, nothing is reported, Esc ends it with 0
set -u
rudo=$(realpath -e "$1" 2>/dev/null) || { echo "FAIL: no game program at $1"; exit 1; }
assets=$(realpath -e "$2" 2>/dev/null) || { echo "FAIL: no assets folder at $2"; exit 1; }
mode=${3:-}
shim=${ORVEX_STALL_READS:-}

# shellcheck source=../support/window_session.sh
source "$(dirname "$(realpath "$0")")/../support/window_session.sh"
# shellcheck source=../support/error_box.sh
source "$(dirname "$(realpath "$0")")/../support/error_box.sh"
start_box_session
[ -f "$shim" ] || fail "no library to stall the reads with (ORVEX_STALL_READS)"

# The game in a folder of its files, rudo02.wav's reads stalling from byte $1 (44: after its header), or each
# taking $1 ms with slow-reads; placed, sound on, the fastest speed.
start_stalled_game() {
  mkdir "$work/game"
  cp "$assets"/* "$work/game/"
  if [ "$mode" = slow-reads ]; then
    export ORVEX_SLOW_MS=$1
  else
    export ORVEX_STALL_FROM=$1 ORVEX_STALL_SEEN=$work/stalled ORVEX_STALL_RELEASE=$work/release
  fi
  # The sanitizers' runtime wants to come first among the libraries; the preloaded one comes before it.
  ORVEX_STALL_FILE=$work/game/rudo02.wav LD_PRELOAD=$shim \
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 start_game "$work/game"
  find_and_place_window
  play_script "$scripts/box-sound-on.replay"
}
stalled() {
  last="no read of rudo02.wav has stalled yet"
  [ -e "$work/stalled" ]
}

# Space: the free fall, lost on the ground; its verdict and the last explosion frame are drawn.
lose_a_game() {
  key space
  verdict_drawn "$1"
}
verdict_drawn() {
  see "picture=$scripts/box-sound-on-lost.replay" ||
    fail "the verdict and the last explosion frame are not drawn as the off-screen game draws them ($1)"
  ok "the verdict and the last explosion frame are drawn ($1)"
}

# The next game, slowed down first so that its cleared field is seen whatever the machine: Space starts it,
# and its free fall ends in a verdict of its own (its pads, drawn anew, lie elsewhere).
lose_the_next_game() {
  local _
  for _ in 1 2 3 4 5 6 7 8 9 10; do key Prior; done
  key space
  see no-yellow:result_line no-yellow:press_space_line || fail "Space did not start the next game ($1)"
  see text:verdict_text:18="The ship was lost." || fail "the next game's verdict is not drawn ($1)"
  ok "the next game's verdict is drawn ($1)"
}

# Page Up answered: the speed indicator changes.
speed_key_answered() {
  keep_picture speed
  key Prior
  see yellow:speed_number "differs:speed_number=$work/speed.png" || fail "Page Up was not answered ($1)"
  ok "Page Up was answered ($1)"
  key Next
}

stall() {  # $1: the offset the reads stall from
  start_stalled_game "$1"
  lose_a_game "the cue's reads stalling"
  poll "$WAIT" "the cue was never read" stalled
  speed_key_answered "the cue's reads stalling"
  lose_the_next_game "the cue's reads still stalling"
  speed_key_answered "after the next game's verdict"
  : >"$work/release"
  lose_the_next_game "the reads going on again"
  speed_key_answered "the reads going on again"
  [ ! -s "$work/err" ] || fail "the game reported something"
  quit_with_escape
}

stall_then_sigterm() {  # $1: the offset the reads stall from
  start_stalled_game "$1"
  key space
  poll "$FALL_WAIT" "the cue was never read" stalled
  # With its header read, the verdict has gone on to start the cue before the signal.
  [ "$1" = 0 ] || verdict_drawn "the cue's samples stalling"
  kill -TERM "$game_pid"
  wait_for_end "$EXIT_WAIT"
  [ "$code" != running ] || { last=; fail "the game was still running $EXIT_WAIT s after SIGTERM"; }
  last=
  [ "$code" -eq 0 ] || fail "SIGTERM ended the game with exit code $code, not 0"
  ok "SIGTERM while the cue's reads stall ended the game with exit code 0"
}

slow_reads() {
  start_stalled_game 150
  lose_a_game "each read taking 150 ms"
  speed_key_answered "each read taking 150 ms"
  lose_the_next_game "each read taking 150 ms"
  [ ! -s "$work/err" ] || fail "the game reported something"
  quit_with_escape
}

case "$mode" in
  header-then-samples) stall 44 ;;
  first-byte) stall 0 ;;
  header-then-samples-sigterm) stall_then_sigterm 44 ;;
  first-byte-sigterm) stall_then_sigterm 0 ;;
  slow-reads) slow_reads ;;
  *) fail "unknown case $mode" ;;
esac
echo "all checks of \"$mode\" passed in $((($(date +%s%N) - started_ns) / 1000000)) ms"
