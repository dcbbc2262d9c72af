#!/usr/bin/env bash
# End-to-end: every game a player plays is kept as a replay, and the replay plays back to the same result.
#   A Classic game played with keys (turns, moves, the gravity gun, drops; a pause with Escape and the resume from
#   the start menu's first entry) to its end, with the fresh options' sky, effects, billboards and music shuffle on
#   (OpenAL's null device plays the music, so tracks end and shuffle). The replay file lies beside highscore.dat,
#   named after the row; cubelune-sim --replay prints the score, lines, pieces and duration of that row.
# Usage: e2e_replays.sh <path to cubelune> <path to cubelune-sim> <output folder>
# Exits 77 (skipped) only when the virtual display or a driving tool is missing.
set -uo pipefail

GAME=$1
SIM=$2
OUT=$3
source "$(dirname "$0")/e2e_common.sh"
e2e_require xvfb-run xdotool python3
e2e_game_folder "$GAME" "$OUT"

# A stored options file (so no first-start dialog can appear), with the first player's name set.
(cd "$OUT/game" && "$SIM" --save-options cubelune.dat > /dev/null) || { echo "FAIL: could not seed the options"; exit 1; }
python3 - "$OUT/game/cubelune.dat" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[524:540] = b"Tester".ljust(16, b"\0")  # playerName of player 1
assert data[7107] == 1 and data[7126] == 1 and data[7271] == 1  # shuffle, sky, billboards on
open(path, "wb").write(data)
PY

cat > "$OUT/drive.sh" <<'DRIVE'
source "$E2E_COMMON"
set -uo pipefail
OUT=$1
cd "$OUT/game"
pid=0
./cubelune > out.txt 2> err.txt &
pid=$!
W=$(timeout 60 xdotool search --sync --pid "$pid" | head -1)
[ -n "$W" ] || fail "no window"
wait_log out.txt "loading bigfont" 60 || fail "the game did not load"
sleep 2
xdotool windowfocus --sync "$W" 2> /dev/null || true
e2e_start_classic_game
# Play: each piece turned, moved, sometimes grabbed with the gravity gun, then dropped; one pause on the way.
round=0
for _ in $(seq 1 200); do
  grep -qx "Tester" out.txt && break
  kill -0 "$pid" 2> /dev/null || fail "the game ended"
  round=$((round + 1))
  xdotool key --delay 60 Up
  if [ $((round % 2)) = 0 ]; then xdotool key --delay 60 Left Left; else xdotool key --delay 60 Right; fi
  if [ $((round % 3)) = 0 ]; then
    xdotool keydown Control_L
    sleep 0.3
    xdotool keyup Control_L
  fi
  if [ "$round" = 6 ]; then
    xdotool key Escape      # pauses under the start menu
    sleep 1.5
    xdotool key Return      # its first entry: resume the game
    sleep 1
  fi
  xdotool key --delay 60 space space
  sleep 0.3
done
grep -qx "Tester" out.txt || fail "the game did not end"
wait_log out.txt "replay saved to" 30 || fail "no replay saved"
sleep 1
xdotool key Return          # keeps the name
wait_log out.txt "highscores saved to" 30 || fail "no highscores saved after Return"
sleep 1
kill -TERM "$pid"
wait "$pid"
rc=$?
pid=0
[ "$rc" -eq 0 ] || fail "exit code $rc"
DRIVE

e2e_xvfb bash "$OUT/drive.sh" "$OUT"
rc=$?
if [ $rc -ne 0 ]; then
  for f in out err; do
    echo "--- $f (tail)"
    tail -c 1500 "$OUT/game/$f.txt" 2> /dev/null | tr -s '\n' | grep -v '^s = ' | tail -12
  done
  exit $rc
fi

cd "$OUT/game"
grep -q "music" out.txt err.txt || true
replays=(replay-*.clrp)
[ "${#replays[@]}" = 1 ] && [ -f "${replays[0]}" ] || { echo "FAIL: expected one replay, found: ${replays[*]}"; exit 1; }
size=$(stat -c %s "${replays[0]}")
"$SIM" --replay "${replays[0]}" --json replay.json > sim.txt 2> sim_err.txt || { echo "FAIL: the simulator refused the replay"; cat sim_err.txt; exit 1; }
line=$(grep -a "^replay:" sim.txt)
echo "${replays[0]} ($size bytes): $line"
python3 - highscore.dat "${replays[0]}" "$line" <<'PY' || exit 1
import re, struct, sys
data = open(sys.argv[1], "rb").read()
count = struct.unpack("<i", data[8:12])[0]
row = data[12 + 136 * (count - 1): 12 + 136 * count]
score, lines, pieces, duration = struct.unpack("<4i", row[24:40])
style, = struct.unpack("<i", row[108:112])
minute, hour, day, month, year = struct.unpack("<5i", row[116:136])
m = re.search(r"score (\d+), lines (\d+), pieces (\d+), duration (\d+) s, game over", sys.argv[3])
assert m, "no result line: " + sys.argv[3]
got = tuple(int(x) for x in m.groups())
print("row: score", score, "lines", lines, "pieces", pieces, "duration", duration, "; replay:", got)
assert got == (score, lines, pieces, duration), "the replay's result differs from its row"
assert pieces > 5 and score > 0, "the game was too short to say anything"
name = sys.argv[2]
assert name.startswith("replay-S%d-" % style) and ("-%04d%02d%02d-%02d%02d-%d.clrp" % (year, month, day, hour, minute, score)) in name, name
PY
[ $? -eq 0 ] || { echo "FAIL: the replay does not match its row"; exit 1; }
# A damaged copy is refused with the file's name and exit status 2.
python3 -c "import sys; d=bytearray(open(sys.argv[1],'rb').read()); d[len(d)//2]^=0x40; open('damaged.clrp','wb').write(d)" "${replays[0]}"
"$SIM" --replay damaged.clrp > /dev/null 2> damaged_err.txt
drc=$?
[ "$drc" = 2 ] && grep -q '"damaged.clrp"' damaged_err.txt || { echo "FAIL: a damaged replay gave $drc: $(cat damaged_err.txt)"; exit 1; }
echo "PASS: a Classic game played with keys, a pause and a resume from the menu left ${replays[0]} ($size bytes)," \
     "which the simulator plays to the row's score, lines, pieces and duration; a damaged copy is refused"
