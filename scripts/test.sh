#!/usr/bin/env bash
# Builds and runs every test. Usage: scripts/test.sh [--sanitize]
#   --sanitize   builds into build-asan with AddressSanitizer + UndefinedBehaviorSanitizer and runs the suite there.
# Extra arguments after -- go to ctest (for example: scripts/test.sh -- -R Ary2d).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=build
cmake_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DCUBELUNE_SANITIZE=ON -DCUBELUNE_BUILD_BENCH=OFF)
  shift
fi
[ "${1:-}" = "--" ] && shift

bash scripts/install_deps.sh --test
# A compiler cache, where installed, makes rebuilds of unchanged files free; the build does not need it.
if command -v ccache >/dev/null; then
  cmake_args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" "${cmake_args[@]}"
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Tests that open a window or an audio device find these; none needs a real screen or sound card.
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
