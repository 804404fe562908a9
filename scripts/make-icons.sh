#!/bin/sh
# Regenerates the icon set in icons/ from the drawings in icons/source/:
# icon-16.svg for the 16 px image, icon.svg for every larger one.
# Needs rsvg-convert (librsvg2-bin), png2icns (icnsutils) and python3.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
icons="$root/icons"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() {  # render SVG SIZE
  rsvg-convert --width "$2" --height "$2" --format png "$1" --output "$work/$2.png"
}

render "$icons/source/icon-16.svg" 16
for size in 32 48 64 128 256 512; do
  render "$icons/source/icon.svg" "$size"
done
python3 "$root/scripts/icon_png.py" normalise "$work"/*.png

cp "$work/32.png" "$icons/32x32.png"
cp "$work/128.png" "$icons/128x128.png"
cp "$work/256.png" "$icons/128x128@2x.png"
png2icns "$icons/icon.icns" "$work/16.png" "$work/32.png" "$work/48.png" \
  "$work/128.png" "$work/256.png" "$work/512.png" >/dev/null
python3 "$root/scripts/icon_png.py" ico "$icons/icon.ico" \
  "$work/16.png" "$work/32.png" "$work/48.png" "$work/64.png" "$work/128.png" "$work/256.png"
