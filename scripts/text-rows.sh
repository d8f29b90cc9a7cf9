#!/usr/bin/env bash
# Where the title screen's texts stand, to see whether two machines draw them on the same rows:
#
#   text-rows.sh PICTURE            prints, for each text of the title screen, the box its yellow ink fills
#   text-rows.sh PICTURE OTHER      prints both and exits with 1 when a text's box differs between them
#
# A PICTURE is the drawing area (500 x 550) of the title screen, as the window test keeps it with
# ORVEX_TITLE_SCREENSHOT. The font's releases may rasterise a pixel of a letter differently; a text that
# moves changes the box its ink fills, and that is what this looks at.
set -euo pipefail

# name, then the rectangle (width x height + x + y) that holds that text and nothing else
readonly TEXTS=(
  "status-line 330x18+0+1"
  "sound-word 78x13+341+4"
  "level-1 22x13+440+4"
  "level-2 22x13+471+4"
  "press-1-or-2 300x29+200+80"
  "press-space 300x29+200+110"
  "speed-number 110x36+390+300"
  "page-up 68x16+320+303"
  "page-dn 68x16+320+319"
)

usage() { sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

# The box of the rectangle's yellow pixels, in the drawing area's coordinates ("none" when it has none).
ink_box() {
  local picture=$1 rect=$2 count box
  # the text's ink white on black, with a black border so that the trim box is measured against black
  local mask=(convert "$picture" -crop "$rect" +repage -alpha off -fill black +opaque yellow -fill white -opaque yellow
    -bordercolor black -border 1)
  count=$("${mask[@]}" -format '%[fx:round(mean*w*h)]' info:) || { echo unreadable; return; }
  [ "$count" -gt 0 ] || { echo none; return; }
  box=$("${mask[@]}" -format '%@' info:)
  [[ $rect =~ \+([0-9]+)\+([0-9]+)$ ]]
  local x0=${BASH_REMATCH[1]} y0=${BASH_REMATCH[2]}
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || { echo "unreadable"; return; }
  local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=$((x0 + BASH_REMATCH[3] - 1)) y=$((y0 + BASH_REMATCH[4] - 1))
  echo "columns $x-$((x + w - 1)) rows $y-$((y + h - 1))"
}

{ [ $# -ge 1 ] && [ $# -le 2 ]; } || usage
for picture in "$@"; do
  [ -r "$picture" ] || { echo "text-rows: cannot read $picture" >&2; exit 2; }
  size=$(identify -format '%wx%h' "$picture" 2>/dev/null) || { echo "text-rows: $picture is not a picture" >&2; exit 2; }
  [ "$size" = 500x550 ] || { echo "text-rows: $picture is $size, not the 500x550 drawing area" >&2; exit 2; }
done

moved=0
for entry in "${TEXTS[@]}"; do
  read -r name rect <<<"$entry"
  first=$(ink_box "$1" "$rect")
  if [ $# -eq 1 ]; then
    echo "$name: $first"
    continue
  fi
  second=$(ink_box "$2" "$rect")
  if [ "$first" = "$second" ] && [ "$first" != none ] && [ "$first" != unreadable ]; then
    echo "same   $name: $first"
  else
    echo "MOVED  $name: $first / $second"
    moved=1
  fi
done
exit $moved
