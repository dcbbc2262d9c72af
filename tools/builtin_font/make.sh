#!/usr/bin/env bash
# Regenerates the built-in font sheet of the renderer (src/render/builtin_font_data.cpp).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
g++ -O2 -std=c++20 make_builtin_font.cpp -o "$tmp/make_builtin_font" $(pkg-config --cflags --libs freetype2)
"$tmp/make_builtin_font" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ../../src/render/builtin_font_data.cpp
rm -rf "$tmp"
