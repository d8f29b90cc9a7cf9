#!/usr/bin/env bash
# Fullscreen under window managers that answer it their own way, on a private Xvfb (ORVEX_LAZY_WM names the
# window manager, tests/window/lazy_window_manager.cpp; ORVEX_PRESS_KEYS the program that presses a key):
#
#   fullscreen_answers_in_window.sh RUDO ASSETS no-restore   one that puts back only the size on leaving: F11
#                                                            and F11 again, the window comes back where it was,
#                                                            showing the title screen; Esc
#   fullscreen_answers_in_window.sh RUDO ASSETS flag-first   one that flags the window at once and sizes it
#                                                            only 400 ms later (leaving, at the screen's corner,
#                                                            as no-restore does): F11, then F11 twice at once (the
#                                                            second asked before the first's size followed),
#                                                            then F11: the window comes back 500 x 550 where it
#                                                            was, showing the title screen; Esc
#   fullscreen_answers_in_window.sh RUDO ASSETS never        one that says it supports fullscreen and never
#                                                            answers: F11, and F11 again once the game gave the
#                                                            first up: the window stays 500 x 550 where it was,
#                                                            showing the title screen as it was; Esc
#   fullscreen_answers_in_window.sh RUDO ASSETS no-wm        the same with no window manager at all
set -u
rudo=$(realpath -e "$1" 2>/dev/null) || { echo "FAIL: no game program at $1"; exit 1; }
assets=$(realpath -e "$2" 2>/dev/null) || { echo "FAIL: no assets folder at $2"; exit 1; }
mode=${3:-}

source "$(dirname "$(realpath "$0")")/../support/window_session.sh"
readonly SCREEN_W=1024 SCREEN_H=768
TITLE=$(dirname "$(realpath "$0")")/../screen/scripts/title.replay
readonly TITLE
start_x_session "${SCREEN_W}x${SCREEN_H}x24"

start_lazy_wm() {  # MODE [MS]
  [ -x "${ORVEX_LAZY_WM:-}" ] || { last=; fail "ORVEX_LAZY_WM names no window manager program"; }
  "$ORVEX_LAZY_WM" "$@" >"$work/wm.out" 2>"$work/wm.err" &
  wm_pid=$!
  poll "$WAIT" "the window manager did not take the screen: $(cat "$work/wm.err")" wm_managing
}
wm_managing() { last=$(cat "$work/wm.err"); grep -qx managing "$work/wm.out"; }

# The drawing area and the window manager's fullscreen flag: "X Y W H yes" or "X Y W H no".
reading() {
  local flagged=no
  xprop -id "$win" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN && flagged=yes
  xwininfo -id "$win" 2>/dev/null | awk -v f="$flagged" '/Absolute upper-left X/ {x=$4}
    /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h, f}'
}
# The reading is READING on two tries in a row, with the window manager having no step of a change left to
# carry out (a window still on its way is not at rest).
at_rest_as() {  # READING
  local now before=$rest_seen pending
  pending=$(xprop -root LAZY_WM_PENDING 2>/dev/null | sed -n 's/.* = //p')
  [ -n "$wm_pid" ] || pending=0  # no window manager: nothing can be on its way
  now=$(reading)
  rest_seen=$now
  last="the drawing area and fullscreen flag are $now (x y w h flag), not $1"
  last+="; the window manager has ${pending:-no count of} steps left"
  [ "$now" = "$1" ] && [ "$before" = "$now" ] && [ "$pending" = 0 ]
}
rests_as() {  # WHAT READING
  rest_seen=
  poll "$WAIT" "$1" at_rest_as "$2"
}
rest_seen=
readonly AS_FULLSCREEN="0 0 $SCREEN_W $SCREEN_H yes" AT_PLACE="$AREA_X $AREA_Y 500 550 no"

start_at_place() {
  mkdir "$work/game"
  cp "$assets"/*.bmp "$assets"/*.wav "$work/game/"
  export ORVEX_RANDOM_SEED=25
  start_game "$work/game"
  find_and_place_window
  wait_until "$WAIT" "the title screen is not shown at ($AREA_X,$AREA_Y)" "picture=$TITLE"
  ok "the title screen is in a 500 x 550 window at ($AREA_X,$AREA_Y)"
}
back_at_place() {  # WHEN
  rests_as "$1 the window is not back at its place as a window" "$AT_PLACE"
  wait_until "$WAIT" "$1 the window does not show the title screen at its place" "picture=$TITLE"
  ok "$1 the window is back at ($AREA_X,$AREA_Y), 500 x 550, showing the title screen"
}

no_restore() {
  start_lazy_wm no-restore
  start_at_place
  key F11
  rests_as "after F11 the window does not cover the screen" "$AS_FULLSCREEN"
  ok "F11: the window covers the screen"
  key F11
  back_at_place "after F11 again, with a window manager that puts back only the size,"
  quit_with_escape
}

flag_first() {
  start_lazy_wm flag-first 400
  start_at_place
  key F11
  rests_as "after F11 the window does not cover the screen" "$AS_FULLSCREEN"
  ok "F11: the window covers the screen once its size followed the flag"
  # Leaving and entering again at once (two presses 20 ms apart, ORVEX_PRESS_KEYS names the program that
  # sends them): the second change must wait for the first one's size.
  [ -x "${ORVEX_PRESS_KEYS:-}" ] || { last=; fail "ORVEX_PRESS_KEYS names no key-pressing program"; }
  local said
  said=$("$ORVEX_PRESS_KEYS" "$win" F11 2 20000 2>&1) || fail "press_keys could not press F11: $said"
  rests_as "after F11 twice the window does not cover the screen" "$AS_FULLSCREEN"
  ok "F11 twice: the window covers the screen again"
  key F11
  back_at_place "after one F11 more, with a window manager that sizes the window after flagging it,"
  quit_with_escape
}

# F11 where nobody answers it: at once and once the change has been given up (1 s), the window is as it was.
unanswered_f11() {  # WHICH
  key F11
  wait_until "$WAIT" "after the $1 F11, before any answer, the picture is not drawn for the window as it is" \
    "picture=$TITLE"
  # Nothing to wait for: a change nobody answers is given up after 1 s, and nothing may move meanwhile.
  sleep 1.5
  rests_as "after the $1 F11, unanswered, the window is not at its place as a window" "$AT_PLACE"
  wait_until "$WAIT" "after the $1 F11, unanswered, the window does not show the title screen" "picture=$TITLE"
  ok "the $1 F11, unanswered: the window is 500 x 550 at ($AREA_X,$AREA_Y), showing the title screen"
}
never_answered() {
  [ "$mode" = never ] && start_lazy_wm never
  start_at_place
  unanswered_f11 first
  unanswered_f11 second
  quit_with_escape
}

case $mode in
  no-restore) no_restore ;;
  flag-first) flag_first ;;
  never | no-wm) never_answered ;;
  *) fail "unknown case $mode (no-restore, flag-first, never or no-wm)" ;;
esac
echo "all window checks of \"$mode\" passed in $((($(date +%s%N) - started_ns) / 1000000)) ms"
