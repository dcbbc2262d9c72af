# Sourced by the end-to-end scripts: what each does before it drives the game.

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
