#!/usr/bin/env bash
# Draws the overlay's six icons with ImageMagick: numbered white shields (37x41) for platoons and
# three slanted bars (36x28) for gun marks. The digits are stroked paths rather than font glyphs,
# so the pictures do not depend on the fonts of the machine that draws them.
# Run from anywhere; writes the PNGs next to this script.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

shield='polygon 3,3 34,3 34,20 31,29 25,35 18.5,39 12,35 6,29 3,20'
ink='#1E2A3A'
declare -A digit=(
  [1]='polyline 14,14 19,10 19,31'
  [2]='polyline 12.5,14.5 14.5,11 18.5,9.8 22.5,11 24.5,14.5 23.5,18 12.5,31 25,31'
  [3]='polyline 12.5,10.5 24.5,10.5 18,19 21.5,19 24.5,22 24.5,27.5 21.5,31 16,31 12.5,28.5'
)
for n in 1 2 3; do
  convert -size 37x41 xc:none \
    -fill white -stroke '#B8C4D0' -strokewidth 1.5 -draw "$shield" \
    -fill none -stroke "$ink" -strokewidth 3.2 -draw "stroke-linejoin round ${digit[$n]}" \
    -define png:color-type=6 -define png:exclude-chunks=date,time +set date:create +set date:modify PNG32:"platoon_$n.png"
done

lit='#FFC83A'
dark='#4A4A4A'
bar() { # column 0..2
  local x=$((2 + $1 * 11))
  echo "polygon $((x + 6)),2 $((x + 12)),2 $((x + 6)),26 $x,26"
}
for marks in 1 2 3; do
  args=()
  for i in 0 1 2; do
    if [ "$i" -lt "$marks" ]; then colour=$lit; else colour=$dark; fi
    args+=(-fill "$colour" -stroke '#101010' -strokewidth 1 -draw "$(bar "$i")")
  done
  convert -size 36x28 xc:none "${args[@]}" -define png:color-type=6 -define png:exclude-chunks=date,time +set date:create +set date:modify PNG32:"gunmark_$marks.png"
done
