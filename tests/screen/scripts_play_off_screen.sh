#!/usr/bin/env bash
# Every shared script of the real-window, browser and Wine tests plays off-screen to its end through the
# checker (orvex_screen plan, from the scripts' folder, where the Wine test plays them): each of its screen
# checks holds on the off-screen game and each line is a word the scripts know, so that a broken script fails
# here and not only in those slow stages.
#
#   tests/screen/scripts_play_off_screen.sh CHECKER SCRIPTS
set -u
[ $# -eq 2 ] || { echo "usage: scripts_play_off_screen.sh CHECKER SCRIPTS" >&2; exit 2; }
checker=$(realpath -e "$1" 2>/dev/null) || { echo "FAIL: no checker at $1"; exit 1; }
scripts=$(realpath -e "$2" 2>/dev/null) || { echo "FAIL: no scripts' folder at $2"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
played=0
failed=0
for script in "$scripts"/*.replay; do
  name=$(basename "$script")
  mkdir "$work/$name"
  if ! (cd "$scripts" && exec "$checker" plan "$script" "$work/$name") >"$work/$name.said" 2>&1; then
    echo "FAIL: $name does not play off-screen to its end: $(tr '\n' ' ' <"$work/$name.said")"
    failed=$((failed + 1))
  elif ! grep -q . "$work/$name/plan"; then
    echo "FAIL: $name has no step a screen could be sent or shown"
    failed=$((failed + 1))
  else
    echo "ok: $name ($(grep -c '^check ' "$work/$name/plan") screen checks held)"
  fi
  played=$((played + 1))
done
[ "$played" -gt 0 ] || { echo "FAIL: no script (*.replay) in $scripts"; exit 1; }
[ "$failed" -eq 0 ] || { echo "FAIL: $failed of $played scripts"; exit 1; }
echo "all $played scripts played off-screen with their screen checks"
