#!/usr/bin/env bash
# End-to-end: highscores through the real game under Xvfb, driven by xdotool as a player would.
#   1. A Classic game played to its end by dropping every piece straight down; the highscore screen opens with the
#      name input holding the stored name; the player types a new one, Return closes the screen; "highscore.dat"
#      and "highscore.html" hold the named record. No server is configured: the upload is not offered (one log line).
#   2. A second run, against a score server of the project's own that never answers: the menu's "highscores"
#      shows the record (read back with OCR); "check for updates" ends at the time-out with libcurl's code in a
#      message box, and the window kept drawing meanwhile (the frame counter in the caption stayed up).
# Usage: e2e_highscores.sh <path to cubelune> <path to cubelune-sim> <test server script> <output folder>
# Exits 77 (skipped) only when the virtual display or a driving tool is missing.
set -uo pipefail

GAME=$1
SIM=$2
SERVER=$3
OUT=$4
source "$(dirname "$0")/e2e_common.sh"
e2e_require xvfb-run xdotool import tesseract python3
e2e_game_folder "$GAME" "$OUT"
export no_proxy='*' NO_PROXY='*'

e2e_seed_options "$SIM" "$OUT"
# The frame count is read from the window's title.
e2e_show_frame_rate "$OUT/game/cubelune.dat"

cat > "$OUT/drive.sh" <<'DRIVE'
source "$E2E_COMMON"
set -uo pipefail
OUT=$1
CONVERT=$2
SERVER=$3
cd "$OUT/game"
pid=0
server=0
fail() {
  echo "FAIL: $*"
  [ "$pid" -gt 0 ] && kill -TERM "$pid" 2> /dev/null
  [ "$server" -gt 0 ] && kill -TERM "$server" 2> /dev/null
  exit 1
}
start_game() {
  ./cubelune > "$1" 2> "$2" &
  pid=$!
  W=$(timeout 60 xdotool search --sync --pid "$pid" | head -1)
  [ -n "$W" ] || fail "no window"
  wait_log "$1" "loading bigfont" 60 || fail "the game did not load"
  sleep 2
  xdotool windowfocus --sync "$W" 2> /dev/null || true
}
stop_game() {
  kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  pid=0
  [ "$rc" -eq 0 ] || fail "exit code $rc"
}

# 1. Play a Classic game to its end: START NEW GAME, Classic, level 0, then every piece hard dropped where it comes.
start_game out1.txt err1.txt
e2e_start_classic_game
# The table lists the variant's records by name when the game is handed over: "Tester" on a line of its own.
for _ in $(seq 1 150); do
  grep -qx "Tester" out1.txt && break
  kill -0 "$pid" 2> /dev/null || fail "the game ended"
  xdotool key space space
  sleep 0.4
done
grep -qx "Tester" out1.txt || fail "the game did not end"
sleep 1
import -window "$W" "$OUT/game_over.png"
# The name input holds "Tester": replace it. More BackSpaces than letters: on a slow run the first may come before
# the input has the keyboard, and on an empty input they do nothing.
xdotool key --delay 150 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace \
  BackSpace BackSpace BackSpace
sleep 0.5
xdotool key --delay 150 Z e d
sleep 1
import -window "$W" "$OUT/named.png"
xdotool key Return
wait_log out1.txt "highscores saved to" 30 || fail "no highscores saved after Return"
# No server is configured in this run: the upload is not offered, and the log says so once.
[ "$(grep -c "no score server is configured" out1.txt)" -eq 1 ] || fail "expected one line about the missing server"
sleep 1
import -window "$W" "$OUT/closed.png"
stop_game
python3 - highscore.dat <<'PY' || fail "highscore.dat does not hold the named record"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
crc, version, count = struct.unpack("<Ifi", data[:12])
assert count == 1 and len(data) == 12 + 136 and abs(version - 0.7) < 1e-6, (count, len(data), version)
assert zlib.crc32(data[12:]) == crc
name = data[12:28].split(b"\0")[0]
score = struct.unpack("<i", data[36:40])[0]
assert name == b"Zed" and score > 0, (name, score)
print("highscore.dat: Zed with", score, "points")
PY
grep -q "<td>Zed</td>" highscore.html || fail "highscore.html does not list Zed"

# 2. A second run against a server that never answers.
rm -f "$OUT/port"
python3 "$SERVER" --port-file "$OUT/port" --hang --lifetime 120 &
server=$!
for _ in $(seq 1 100); do [ -s "$OUT/port" ] && break; sleep 0.1; done
[ -s "$OUT/port" ] || fail "the test server did not start"
export CUBELUNE_SERVER_URL="http://127.0.0.1:$(cat "$OUT/port")"
start_game out2.txt err2.txt
grep -q "Highscores loaded." out2.txt || fail "the second run did not load the table"
sleep 2  # the menus fade and grow in
find_tree
click_entry extras 474
sleep 2
click_entry highscores 214
sleep 1.5
shot highscores
# The table, centred in the window: black rows on light backgrounds read well enough once enlarged.
"$CONVERT" "$OUT/highscores.png" -gravity center -crop 60%x30%+0+0 +repage -colorspace gray -resize 300% \
  "$OUT/highscores_ocr.png"
table=$(tesseract "$OUT/highscores_ocr.png" - --psm 6 2> /dev/null)
echo "table read: $(echo "$table" | tr '\n' '|')"
echo "$table" | grep -q "Zed" || fail "the highscore screen does not show Zed"
xdotool key Escape
sleep 2
# The extras menu that the entry hid for the screen is back.
click_entry check 251
started=$(date +%s)
# Frames keep coming while the request waits: the caption's frame counter, written once a second.
samples=0
alive=0
while [ $(( $(date +%s) - started )) -lt 30 ]; do
  grep -q "error occured while getting version number" err2.txt && break
  fps=$(xdotool getwindowname "$W" | sed -n 's/.*fps:\([0-9]*\).*/\1/p')
  samples=$((samples + 1))
  [ "${fps:-0}" -gt 0 ] && alive=$((alive + 1))
  sleep 1
done
waited=$(( $(date +%s) - started ))
grep -q "error occured while getting version number. error: 28" err2.txt || fail "the request did not end at the time-out"
echo "the version check ended after about ${waited} s; the caption showed frames in $alive of $samples samples"
[ "$samples" -ge 4 ] && [ "$alive" -ge $((samples - 1)) ] || fail "the window stopped drawing during the request"
sleep 1
import -window "$W" "$OUT/timeout_box.png"
stop_game
kill -TERM "$server" 2> /dev/null
wait "$server" 2> /dev/null
server=0
echo "PASS: a finished game named Zed was saved to highscore.dat and highscore.html, shown again from the menu;" \
     "a silent server timed out with code 28 while the window kept drawing"
DRIVE

e2e_xvfb bash "$OUT/drive.sh" "$OUT" "$CONVERT" "$SERVER"
rc=$?
if [ $rc -ne 0 ]; then
  for f in out1 err1 out2 err2; do
    echo "--- $f (tail)"
    tail -c 1200 "$OUT/game/$f.txt" 2> /dev/null | tr -s '\n' | grep -v '^s = ' | tail -12
  done
fi
exit $rc
