#!/usr/bin/env bash
# Renders the PNG sizes of the program's icon from the SVG (needs rsvg-convert,
# Debian package librsvg2-bin). Run after changing the SVG; the PNGs are committed.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" org.glotrix.GlotrixEd.svg -o "${size}x${size}/org.glotrix.GlotrixEd.png"
done
