#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the program icon's PNG sizes from its SVG. The PNGs are committed, so the build needs
# no SVG renderer; run this (it needs librsvg2-bin) after changing the SVG, and commit the result.
set -euo pipefail
cd "$(dirname "$0")/../resources/desktop/icons/hicolor"

for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" scalable/apps/lorvane.svg \
    --output "${size}x${size}/apps/lorvane.png"
done
