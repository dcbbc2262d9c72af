#!/usr/bin/env bash
# Builds the game and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target cubelune -j "$(nproc)"
exec build/cubelune "$@"
