#!/usr/bin/env bash
# Builds the game and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ -x build/cubelune ]; then
  exec build/cubelune "$@"
else
  # Until the windowed game is built, the headless simulator plays a game and prints its log.
  exec build/cubelune-sim "$@"
fi
