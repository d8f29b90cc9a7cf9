# shellcheck shell=bash
# The game's error box on an X screen, and the game window read back beside it (sourced by tests/window/*.sh
# after window_session.sh).
#
# Exports:
#   box                        the error box's window id, kept by find_box
#   find_box [SECONDS]         waits for the box, a window titled Rudo (default limit WAIT), and keeps its id
#   box_text_shown             waits until the box's message is drawn (orvex_screen box-text); last says what
#                              was seen (its size and the dark pixels of its text area)
#   box_on_screen, no_box      the box is shown / is not (closed, its window is only hidden, kept for the next)
#   close_box                  Return to the box, and waits until it is gone
#   shows AREA... CHECK...     waits (WAIT) until the checks hold where AREA shows the drawing area (the
#                              checker's --window ID [--scale N] [--clip], or --centred: the whole screen);
#                              last says what was seen, the last picture read is kept in $work/area.png
#   shows_now AREA... CHECK... the same, read once
#   seen_now CHECK...          the checks hold on the game window now (shows_now --window $win)
#   keep_picture NAME          the game window's drawing area now, into $work/NAME.png, for same:/differs:
#   start_box_session          the private Xvfb of these tests (1024 x 768, start_x_session), the shared
#                              scripts' folder in scripts, and ORVEX_RANDOM_SEED exported as the seed of
#                              box-free-fall.replay: the game started draws its pads, its ship falls in
#                              column 180 and is lost on the ground
# Needs, from window_session.sh and screen.sh: checker (orvex_screen), win (the game window), WAIT, work,
# game_pid, last, fail, poll, start_x_session; window_at (screen.sh) for where the game window is.
: "${box=}" "${last=}" "${checker=}" "${win=}" "${work=}" "${game_pid=}" "${WAIT=}"
scripts=$(dirname "$(realpath "${BASH_SOURCE[0]}")")/../screen/scripts

start_box_session() {
  start_x_session 1024x768x24
  ORVEX_RANDOM_SEED=$("$checker" seed "$scripts/box-free-fall.replay") || fail "box-free-fall.replay has no seed"
  export ORVEX_RANDOM_SEED
}

# Its title is a UTF-8 property only, which xdotool's name search does not read; xwininfo does. The box may not
# be on screen yet: box_text_shown says.
find_box() {
  local seconds=${1:-$WAIT} end
  end=$(($(date +%s%N) + seconds * 1000000000))
  box=
  while [ -z "$box" ] && [ "$(date +%s%N)" -lt "$end" ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before showing an error box"
    box=$(xwininfo -name Rudo 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\) "Rudo"$/\1/p')
    [ -n "$box" ] || sleep 0.1
  done
  [ -n "$box" ] || fail "no error box named Rudo appeared within $seconds s"
}
box_text_shown() {
  local status=0
  "$checker" box-text --window "$box" --timeout "$WAIT" >"$work/box-seen" 2>&1 || status=1
  last=$(tr '\n' ' ' <"$work/box-seen")
  return "$status"
}
box_on_screen() { xwininfo -id "$box" 2>/dev/null | grep -q "Map State: IsViewable"; }
no_box() {
  last="the box $box is still on screen"
  ! box_on_screen
}
close_box() {
  xdotool key --window "$box" Return 2>>"$work/xdotool.log" || true
  poll "$WAIT" "the box is still open after Return" no_box
}

shows() { read_back "$WAIT" "$@"; }
shows_now() { read_back 0 "$@"; }
seen_now() { read_back 0 --window "$win" "$@"; }
read_back() {  # SECONDS AREA... CHECK...
  local seconds=$1
  shift
  "$checker" wait --timeout "$seconds" --keep "$work/area.png" "$@" >"$work/seen" 2>&1 && return 0
  last=$(tr '\n' ' ' <"$work/seen")
  return 1
}
keep_picture() {
  "$checker" shoot "$work/$1.png" --window "$win" --timeout "$WAIT" >"$work/shoot" 2>&1 ||
    fail "the game window could not be read: $(cat "$work/shoot")"
}

