# The game's error box on an X screen (sourced by tests/window/*.sh after window_session.sh): finding it, its
# text drawn, whether it is on screen. It keeps the box's window id in box.
: "${box=}"

# Waits for the error box, a window titled Rudo, and keeps its id in $box. Its title is a UTF-8 property only,
# which xdotool's name search does not read; xwininfo does. It may not be on screen yet: box_text_shown says.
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
# The box's message is drawn: dark pixels right of its icon (12 + 32 + 12 pixels), above its button.
box_text_shown() {
  import -silent -window "$box" "$work/box.png" 2>>"$work/import.log" || { last="no screenshot of the box"; return 1; }
  local size w h n
  size=$(identify -format "%w %h" "$work/box.png") || return 1
  read -r w h <<<"$size"
  n=$(convert "$work/box.png" -crop "$((w - 56))x$((h - 56))+56+8" +repage -colorspace gray -threshold 50% -negate \
    -format "%[fx:round(mean*w*h)]" info:)
  last="the box is ${w}x$h with $n dark pixels in its text area"
  [ "$n" -gt 100 ]
}
# The box is on screen; closed, its window is only hidden, kept for the next box.
box_on_screen() { xwininfo -id "$box" 2>/dev/null | grep -q "Map State: IsViewable"; }
