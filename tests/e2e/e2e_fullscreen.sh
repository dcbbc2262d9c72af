#!/usr/bin/env bash
# End-to-end: F11 switches the real game between its window and desktop fullscreen while a game runs.
# A small window manager (evilwm) runs in the virtual 1280 x 720 display: without one an X window keeps its size.
#   1. The game opens at its stored 800 x 600; a Classic game is started and played until the score is above 0,
#      then paused with "p" (the pause freezes the game, so its state can be compared).
#   2. F11: the window becomes 1280 x 720, the score on screen is the same, the GL resources are those of the
#      first load (no second "loading bigfont", no "world free'd").
#   3. F11 again: the window is 800 x 600 again, the score still the same; "p" resumes, and the arena shows the
#      same stack and falling piece as before the pause.
#   4. F11 once more (fullscreen), then the game is closed: the options file holds fullscreen 1 and still the
#      windowed size 800 x 600.
# Usage: e2e_fullscreen.sh <path to cubelune> <path to cubelune-sim> <output folder>
# Exits 77 (skipped) when the virtual display, the window manager or a tool is missing.
set -uo pipefail

GAME=$1
SIM=$2
OUT=$3
HERE=$(dirname "$(realpath "$0")")
source "$HERE/e2e_common.sh"
e2e_require xvfb-run xdotool import compare tesseract evilwm python3
e2e_game_folder "$GAME" "$OUT"
# 800 x 600, no sky, no billboards and no turning preview of the next piece (they move on their own, so two
# pictures of a frozen game would differ), and
# computer speed 0, which keeps the log console (woken by the switch's log lines) off the score.
python3 "$HERE/../desktop/seed_options.py" "$SIM" "$OUT/game/cubelune.dat" 7152=i32:800 7156=i32:600 7126=u8:0 \
  7271=u8:0 7123=u8:0 12=i32:0 || { echo "FAIL: could not seed the options file"; exit 1; }
export XDG_DATA_HOME="$OUT/xdg-data"

cat > "$OUT/drive.sh" <<'DRIVE'
source "$E2E_COMMON"
set -uo pipefail
OUT=$1
CONVERT=$2
cd "$OUT/game"
wm=0
stop_all() {
  [ -n "${pid:-}" ] && [ "$pid" != 0 ] && kill -TERM "$pid" 2> /dev/null
  [ "$wm" != 0 ] && kill -TERM "$wm" 2> /dev/null
}
fail() {
  echo "FAIL: $*"
  stop_all
  exit 1
}
size_of() { xdotool getwindowgeometry "$W" | sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p'; }
# wait_size WxH SECONDS
wait_size() {
  for _ in $(seq 1 $(( $2 * 10 ))); do
    [ "$(size_of)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
read_score() {
  import -window "$W" "$OUT/$1.png"
  "$CONVERT" "$OUT/$1.png" -crop 520x64+0+0 +repage -colorspace gray -threshold 92% -negate -resize 200% \
    "$OUT/$1_score.png"
  tesseract "$OUT/$1_score.png" - --psm 7 2> /dev/null | tr -d ' \n' | sed -n 's/^[A-Z0-9]*[:;]\([0-9Oo][0-9Oo]*\).*/\1/p' |
    tr 'Oo' '00'
}

# The X server's built-in "fixed" font: evilwm finds no font of its default name without the font packages.
evilwm -fn fixed > wm.txt 2>&1 &
wm=$!
sleep 1
kill -0 "$wm" 2> /dev/null || fail "the window manager did not start"
./cubelune > out.txt 2> err.txt &
pid=$!
W=$(timeout 30 xdotool search --sync --pid "$pid" | head -1)
[ -n "$W" ] || fail "no window"
wait_log out.txt "loading bigfont" 60 || fail "the game did not load"
wait_size 800x600 20 || fail "the window opened at $(size_of), not 800x600"
sleep 1
xdotool windowfocus --sync "$W" 2> /dev/null || true

# 1. A Classic game with a score.
e2e_start_classic_game
for moves in "Left Left Left Left" "Left" "Right" "Right Right Right Right" "" "Left Left"; do
  xdotool key --delay 60 Up $moves space space
  sleep 0.6
done
sleep 1
import -window "$W" "$OUT/before_pause.png"
xdotool key p
sleep 1
before=$(read_score paused_window)
echo "score before F11: '$before'"
[ -n "$before" ] && [ "$before" -gt 0 ] || fail "no score above 0 on screen ('$before')"

# 2. Fullscreen.
xdotool key F11
wait_size 1280x720 20 || fail "F11: the window is $(size_of), not 1280x720"
wait_log out.txt "fullscreen at the desktop's size" 10 || fail "no fullscreen line in the log"
sleep 1
full=$(read_score paused_fullscreen)
echo "score in fullscreen: '$full'"
[ "$full" = "$before" ] || fail "the score changed in fullscreen ($before -> $full)"

# 3. Back to the window.
xdotool key F11
wait_size 800x600 20 || fail "second F11: the window is $(size_of), not 800x600"
sleep 1
back=$(read_score paused_back)
echo "score back in the window: '$back'"
[ "$back" = "$before" ] || fail "the score changed back in the window ($before -> $back)"
xdotool key p
sleep 0.15
import -window "$W" "$OUT/after_resume.png"
[ "$(grep -ac 'loading bigfont' out.txt)" = 1 ] || fail "the resources were loaded again"
grep -aq "world free'd" out.txt && fail "the WORLD was rebuilt"
# The same game: below the top 250 lines (where the falling piece still is) the stack, the queue and the texts are
# the very same pixels; above, only the falling piece has moved on a little since the pause (a new game would show
# an empty arena and other pieces in the queue).
differing() {
  compare -metric AE -fuzz 10% "$@" "$OUT/before_pause.png" "$OUT/after_resume.png" null: 2>&1 | sed 's/[^0-9].*//'
}
below=$(differing -extract 800x350+0+250)
all=$(differing)
echo "pixels that differ around the pause: $all, below the top 250 lines: $below"
[ -n "$below" ] && [ "$below" -lt 100 ] || fail "the stack or the queue changed ($below pixels)"
[ -n "$all" ] && [ "$all" -lt 10000 ] || fail "more than the falling piece moved ($all pixels)"

# 4. Fullscreen again, then closed: the options file holds the last state.
xdotool key F11
wait_size 1280x720 20 || fail "third F11: the window is $(size_of), not 1280x720"
kill -TERM "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$pid" 2> /dev/null && fail "the game did not end on SIGTERM"
wait "$pid"
rc=$?
pid=0
kill -TERM "$wm" 2> /dev/null
[ "$rc" = 0 ] || fail "the game ended with $rc"
python3 - cubelune.dat <<'PY' || fail "the options file does not hold the last state"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert len(data) == 7284, len(data)
full = data[7109]
w, h = struct.unpack_from("<ii", data, 7152)
print("fullscreen", full, "window", w, "x", h)
sys.exit(0 if (full, w, h) == (1, 800, 600) else 1)
PY
echo "PASS"
DRIVE

e2e_xvfb bash "$OUT/drive.sh" "$OUT" "$CONVERT"
