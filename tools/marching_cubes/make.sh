#!/usr/bin/env bash
# Regenerates the marching-cubes tables of the renderer (src/render/marching_cubes_tables.cpp).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -O2 -std=c++20 -Wall -Wextra gen_tables.cpp -o "$tmp/gen_tables"
"$tmp/gen_tables" ../../src/render/marching_cubes_tables.cpp
