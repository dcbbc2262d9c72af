# Sourced by the end-to-end scripts (and their drive scripts inside the virtual display, through $E2E_COMMON):
# what each does before it drives the game.

# The environment is set once, by the test script; its drive script inherits it (and whatever the test changed
# after sourcing) and sources this file again only for the functions.
if [ -z "${E2E_COMMON:-}" ]; then
  E2E_COMMON=$(realpath "${BASH_SOURCE[0]}")
  export E2E_COMMON
  # No sound card in CI: OpenAL's null output (a script that listens sets its own driver after this).
  export ALSOFT_DRIVERS=null
  # The GL driver's own allocations are not ours to judge.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0
fi

# e2e_require TOOL...: skips the test (exit 77) when a tool is not installed.
e2e_require() {
  for tool in "$@"; do
    if ! command -v "$tool" > /dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

# e2e_xvfb COMMAND...: COMMAND inside a virtual 1280 x 720 display of its own. -noreset: by default the X server
# resets whenever its last client leaves, and a game that connects during that reset (while xdotool polls for its
# window) is refused and finds no display.
e2e_xvfb() { xvfb-run -a -s '-screen 0 1280x720x24 -nolisten tcp -noreset' "$@"; }

# ImageMagick's own convert: a stand-in of that name may come first in PATH.
CONVERT=convert-im6.q16
command -v "$CONVERT" > /dev/null || CONVERT=convert

# e2e_game_folder GAME OUT: a fresh OUT holding a copy of the game in OUT/game.
e2e_game_folder() {
  rm -rf "$2"
  mkdir -p "$2/game"
  cp "$1" "$2/game/cubelune"
}

# e2e_seed_options SIM OUT: a stored options file in OUT/game (so no first-start dialog can appear), the first
# player named "Tester".
e2e_seed_options() {
  local sim=$1 out=$2
  (cd "$out/game" && "$sim" --save-options cubelune.dat > /dev/null) || { echo "FAIL: could not seed the options"; exit 1; }
  python3 - "$out/game/cubelune.dat" <<'PY' || { echo "FAIL: could not seed the options"; exit 1; }
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[524:540] = b"Tester".ljust(16, b"\0")  # playerName of player 1
open(path, "wb").write(data)
PY
}

# e2e_show_frame_rate FILE: switches on "show frame rate" (byte 7127) in the options file FILE, for tests that read
# the frames per second from the window's title.
e2e_show_frame_rate() {
  python3 - "$1" <<'PY' || { echo "FAIL: could not seed the options"; exit 1; }
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[7127] = 1  # showFrameRate
open(path, "wb").write(data)
PY
}

# Inside a drive script, with the game's process in $pid (empty or 0 before it starts):
# fail MESSAGE: says FAIL, stops the game and ends the script with 1 (a script with more to stop defines its own).
fail() {
  echo "FAIL: $*"
  [ -n "${pid:-}" ] && [ "$pid" != 0 ] && kill -TERM "$pid" 2> /dev/null
  exit 1
}

# wait_log FILE PATTERN SECONDS: waits until PATTERN shows in FILE; fails at once when the game has ended.
wait_log() {
  for _ in $(seq 1 $(( $3 * 10 ))); do
    grep -aq -- "$2" "$1" && return 0
    kill -0 "$pid" 2> /dev/null || return 1
    sleep 0.1
  done
  return 1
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

# Inside a drive script, with the game's window in $W, the output folder in $OUT and ImageMagick in $CONVERT:
# OCR of a region of the last screenshot: ocr WIDTH HEIGHT X Y
ocr() {
  "$CONVERT" "$OUT/shot.png" -crop "$1x$2+$3+$4" +repage -colorspace gray -resize 300% -threshold 60% "$OUT/ocr.png"
  tesseract "$OUT/ocr.png" - --psm 7 2> /dev/null | tr -s ' \n' ' '
}
shot() { import -window "$W" "$OUT/shot.png"; cp "$OUT/shot.png" "$OUT/$1.png"; }
click() {
  xdotool mousemove --window "$W" "$1" "$2"
  sleep 0.3
  xdotool mousemove --window "$W" $(( $1 + 1 )) "$2" click 1
}
# The menu tree's entries, at the default window size of a 1280 x 720 desktop: the lit first entry of the root
# (a white box on row 56) gives the column; entries are 37 pixels apart. Each entry is read before it is clicked.
find_tree() {
  geometry=$(xdotool getwindowgeometry "$W" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "1088x578" ] || fail "window is $geometry, the test's coordinates are for 1088x578"
  shot tree
  "$CONVERT" "$OUT/shot.png" -crop 848x1+0+56 +repage -depth 8 txt:- |
    awk -F'[,: ]+' '/#F[CDEF]F[CDEF]F[CDEF]/ { x = $1; if (x == last + 1) { run++ } else { run = 1; start = x }
                     last = x; if (run > best) { best = run; bs = start } }
                     END { if (best > 60) print bs, bs + best - 1 }' > "$OUT/tree.txt"
  read -r TX0 TX1 < "$OUT/tree.txt" || fail "no lit menu entry found"
}
# click_entry TEXT Y: clicks the entry centred at row Y, which should be TEXT. What it reads is only reported: the
# demo's pieces behind the translucent entries can spoil the OCR; what the click did is checked afterwards.
click_entry() {
  shot "entry_$2"
  local read
  read=$(ocr $(( TX1 - TX0 + 1 )) 30 "$TX0" $(( $2 - 15 )))
  echo "entry \"$1\" at row $2 reads '$read'"
  click $(( (TX0 + TX1) / 2 )) "$2"
}
