#!/usr/bin/env bash
# Puts two pictures of the game side by side for a person to look at before a new recorded picture is
# committed:
#
#   side-by-side.sh OLD NEW OUT.png [SCALE]
#
# OUT.png shows OLD, NEW and, third, the pixels that differ in red on black, each SCALE times (default 2)
# as large; the number of pixels that differ and the box around them are printed. Needs ImageMagick.
set -euo pipefail
{ [ $# -ge 3 ] && [ $# -le 4 ]; } || { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
old=$1 new=$2 out=$3 scale=${4:-2}
[[ $scale =~ ^[1-9][0-9]?$ ]] || { echo "side-by-side: SCALE is a whole number from 1 to 99" >&2; exit 2; }
for picture in "$old" "$new"; do
  identify "$picture" >/dev/null 2>&1 || { echo "side-by-side: $picture is not a picture" >&2; exit 2; }
done
[ "$(identify -format '%wx%h' "$old")" = "$(identify -format '%wx%h' "$new")" ] ||
  { echo "side-by-side: $old and $new are not of the same size" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differing=$(compare -metric AE "$old" "$new" null: 2>&1 || true)
compare "$old" "$new" -compose src -highlight-color red -lowlight-color black "$work/diff.png" 2>/dev/null || true
convert "$old" "$new" "$work/diff.png" -alpha off -scale "$((scale * 100))%" -bordercolor grey50 -border 4 +append "$out"
box=$(convert "$old" "$new" -alpha off -compose difference -composite -threshold 0 -bordercolor black -border 1 \
  -format '%@' info: 2>/dev/null || true)
echo "$out: old | new | differences; $differing pixels differ${box:+ (box $box, 1 pixel of border included)}"
