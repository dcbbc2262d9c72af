# Sourced by the end-to-end scripts (and their drive scripts inside the virtual display, through $E2E_COMMON):
# what each does before it drives the game.
E2E_COMMON=$(realpath "${BASH_SOURCE[0]}")
export E2E_COMMON

# No sound card in CI: OpenAL's null output (a script that listens sets its own driver after this).
export ALSOFT_DRIVERS=null
# The GL driver's own allocations are not ours to judge.
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0

# e2e_require TOOL...: skips the test (exit 77) when a tool is not installed.
e2e_require() {
  for tool in "$@"; do
    if ! command -v "$tool" > /dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

# ImageMagick's own convert: a stand-in of that name may come first in PATH.
CONVERT=convert-im6.q16
command -v "$CONVERT" > /dev/null || CONVERT=convert

# e2e_game_folder GAME OUT: a fresh OUT holding a copy of the game in OUT/game.
e2e_game_folder() {
  rm -rf "$2"
  mkdir -p "$2/game"
  cp "$1" "$2/game/cubelune"
}

# e2e_start_classic_game: from the start menu, START NEW GAME, Classic (one above the fresh default style, Color),
# level 0.
e2e_start_classic_game() {
  xdotool key --delay 200 Down Return
  sleep 0.5
  xdotool key --delay 200 Up
  sleep 0.5
  xdotool key --delay 200 Return
  sleep 0.5
  xdotool key --delay 200 Return
  sleep 1
}
