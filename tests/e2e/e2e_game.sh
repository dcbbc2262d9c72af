#!/usr/bin/env bash
# End-to-end: the real game under Xvfb, driven by xdotool as a player would.
#   1. The computer player behind the start menu clears a row (" lines deleted:" in the log).
#   2. Start a Classic game from the start menu, play it with the default keys until several pieces have locked;
#      the score on screen (read back with OCR) has risen.
#   3. The pause key "p" pauses (the pause text is on screen), "p" again resumes; Escape brings the start menu
#      back (the pause text stays off the menus) and, once its screens have faded in, is drawn only when the turning
#      sky has moved by a pixel (the caption's frame count); "QUIT" over the running game asks first and the game goes on;
#      SIGTERM then ends the process with exit code 0, leaving a 7284-byte options file beside the executable.
#   4. A second run reads that file ("options loaded from").
# The game starts with an options file seeded by the simulator (the defaults), so no first-start dialog stops it.
# Usage: e2e_game.sh <path to cubelune> <output folder for logs and screenshots> <path to cubelune-sim>
# Exits 77 (skipped) only when the virtual display or the input tool is missing.
set -uo pipefail

GAME=$1
OUT=$2
SIM=$3
source "$(dirname "$0")/e2e_common.sh"
e2e_require xvfb-run xdotool import tesseract
e2e_game_folder "$GAME" "$OUT"
"$SIM" --save-options "$OUT/game/cubelune.dat" > /dev/null || { echo "FAIL: could not seed the options file"; exit 1; }
# The frame count is read from the window's title.
e2e_show_frame_rate "$OUT/game/cubelune.dat"
# The launcher entry the game refreshes at start goes into the run folder, not the home of whoever runs tests.
export XDG_DATA_HOME="$OUT/xdg-data"

# The part that runs inside the virtual display.
cat > "$OUT/drive.sh" <<'DRIVE'
source "$E2E_COMMON"
set -uo pipefail
OUT=$1
CONVERT=$2
cd "$OUT/game"
# Reads the HUD score off the window with OCR.
read_score() {
  import -window "$W" "$OUT/$1.png"
  "$CONVERT" "$OUT/$1.png" -crop 520x64+0+0 +repage -colorspace gray -threshold 92% -negate -resize 200% \
    "$OUT/$1_score.png"
  # The line reads "SCORE:" and the number; OCR may misread a letter of the label, never mind: digits after ':'.
  # A zero may come back as the letter O.
  tesseract "$OUT/$1_score.png" - --psm 7 2> /dev/null | tr -d ' \n' | sed -n 's/^[A-Z0-9]*[:;]\([0-9Oo][0-9Oo]*\).*/\1/p' |
    tr 'Oo' '00'
}

./cubelune > out1.txt 2> err1.txt &
pid=$!
W=$(timeout 30 xdotool search --sync --pid "$pid" | head -1)
[ -n "$W" ] || fail "no window"
wait_log out1.txt "loading bigfont" 30 || fail "the game did not load"
sleep 1
xdotool windowfocus --sync "$W" 2> /dev/null || true

# 1. The demo clears a row.
wait_log out1.txt " lines deleted:" 240 || fail "the computer player cleared no row"
import -window "$W" "$OUT/start_menu.png"

# 2. START NEW GAME, Classic (one above the fresh default style, Color), level 0.
e2e_start_classic_game
before=$(read_score before)
echo "score at the start: '${before}'"
# Pieces spread over the width (the order depends on how long the demo ran, so no fixed plan): far left, left,
# middle, right, far right; each turned, moved and hard dropped.
for round in 1 2; do
  for moves in "Left Left Left Left Left" "Left Left" "" "Right Right" "Right Right Right Right Right"; do
    xdotool key --delay 60 Up $moves space space
    sleep 0.6
  done
done
sleep 1
after=$(read_score playing)
echo "score after playing: '${after}'"
[ -n "$after" ] || fail "no score readable on screen"
[ "${after}" -gt "${before:-0}" ] || fail "the score did not rise (${before} -> ${after})"

# 3. "p" pauses; the pause text shows; QUIT ends the game.
xdotool key p
sleep 1
import -window "$W" "$OUT/paused.png"
# The pause text is centred: (height - 49) / 2 from the bottom with the 49-pixel big font. Only the white letters
# are kept, so the menu panel behind it does not confuse the OCR.
h=$(identify -format %h "$OUT/paused.png")
top=$(( h - (h - 49) / 2 - 49 - 6 ))
"$CONVERT" "$OUT/paused.png" -crop "2000x60+0+$top" +repage -colorspace gray -threshold 92% -negate "$OUT/paused_ocr.png"
pausetext=$(tesseract "$OUT/paused_ocr.png" - --psm 7 2> /dev/null)
echo "pause line: '$pausetext'"
echo "$pausetext" | grep -Eq "again to|continue" || fail "no pause text on screen"
xdotool key p             # resumes
sleep 0.5
xdotool key Escape        # pauses under the start menu
sleep 1
import -window "$W" "$OUT/paused_menu.png"
"$CONVERT" "$OUT/paused_menu.png" -crop "2000x60+0+$top" +repage -colorspace gray -threshold 92% -negate \
  "$OUT/paused_menu_ocr.png"
menutext=$(tesseract "$OUT/paused_menu_ocr.png" - --psm 7 2> /dev/null)
echo "pause line under the menu: '$menutext'"
echo "$menutext" | grep -Eq "again to|continue" && fail "the pause text is drawn across the menu"
# Once the screens have faded in, only the turning sky moves over the paused game (a pixel about six times a second
# at this window size): the caption counts few drawn frames where the running game drew at the display's rate.
sleep 2.2
caption=$(xdotool getwindowname "$W")
echo "caption over the paused game: '$caption'"
fps=$(echo "$caption" | sed -n 's/.* fps:\([0-9]*\) .*/\1/p')
[ -n "$fps" ] || fail "no frame count in the caption"
[ "$fps" -ge 2 ] && [ "$fps" -le 12 ] || fail "the still screens were drawn $fps times a second (2 to 12 expected)"
xdotool key Escape        # selects QUIT
sleep 0.5
xdotool key Return        # fires it: with a game running, the game asks first and keeps running
sleep 2
kill -0 "$pid" 2> /dev/null || fail "QUIT ended a running game without asking"
# Asked to end (as a desktop's log-out would), the game ends without asking and saves what a normal end saves.
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM with the quit question open"
[ -f cubelune.dat ] || fail "no options file"
size=$(stat -c %s cubelune.dat)
[ "$size" -eq 7284 ] || fail "options file has $size bytes"
grep -q "options saved to" out1.txt || fail "no 'options saved to' in the log"

# 4. A second run reads the options.
./cubelune > out2.txt 2> err2.txt &
pid=$!
for _ in $(seq 1 300); do grep -q "options loaded from" out2.txt && break; sleep 0.1; done
grep -q "options loaded from" out2.txt || fail "the second run did not read the options"
timeout 30 xdotool search --sync --pid "$pid" > /dev/null
kill -TERM "$pid"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after closing the second run"
echo "PASS: demo cleared a row, score ${before:-0} -> ${after}, paused, QUIT asked first, SIGTERM ended with 0, options file 7284 bytes, read again"
DRIVE

e2e_xvfb bash "$OUT/drive.sh" "$OUT" "$CONVERT"
rc=$?
echo "--- log of the first run (tail)"
tail -c 1500 "$OUT/game/out1.txt" 2> /dev/null | tr -s '\n' | grep -v '^s = ' | tail -15
exit $rc
