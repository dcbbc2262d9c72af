#!/usr/bin/env bash
# End-to-end: every game a player plays is kept as a replay, and the replay plays back to the same result.
#   A Classic game played with keys (turns, moves, the gravity gun, drops; a pause with Escape and the resume from
#   the start menu's first entry) to its end, with the fresh options' sky, effects, billboards and music shuffle on
#   (OpenAL's null device plays the music, so tracks end and shuffle). The replay file lies beside highscore.dat,
#   named after the row; then a Mouse-O-Mania game played with the mouse alone. cubelune-sim --replay of each
#   replay prints the score, lines, pieces and duration of its row. Each replay is also watched in the window
#   ("watch replay" on the highscore screen): at its end the head-up display shows its row's score (OCR), no row is
#   added, and Escape stops a replay being watched and brings the screen back. The music shuffled on to a next
#   track at least once (the log).
# Usage: e2e_replays.sh <path to cubelune> <path to cubelune-sim> <output folder>
# Exits 77 (skipped) only when the virtual display or a driving tool is missing.
set -uo pipefail

GAME=$1
SIM=$2
OUT=$3
source "$(dirname "$0")/e2e_common.sh"
e2e_require xvfb-run xdotool python3 import tesseract
e2e_game_folder "$GAME" "$OUT"

e2e_seed_options "$SIM" "$OUT"
# The fresh options play with the music shuffle, the sky and the billboards on.
python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(not (d[7107] == 1 and d[7126] == 1 and d[7271] == 1))' \
  "$OUT/game/cubelune.dat" || { echo "FAIL: the fresh options do not shuffle the music or show the sky and billboards"; exit 1; }

cat > "$OUT/drive.sh" <<'DRIVE'
source "$E2E_COMMON"
set -uo pipefail
OUT=$1
cd "$OUT/game"
pid=0
start_game() {
  ./cubelune >> out.txt 2>> err.txt &
  pid=$!
  W=$(timeout 60 xdotool search --sync --pid "$pid" | head -1)
  [ -n "$W" ] || fail "no window"
  wait_log out.txt "loading bigfont" 60 || fail "the game did not load"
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
# The head-up display's texts, read off the whole window (light letters made dark on white).
hud_text() {
  "$CONVERT" "$OUT/$1.png" -crop 50%x40%+0+0 +repage -colorspace gray -negate -resize 200% -threshold 45% \
    "$OUT/ocr_$1.png"
  tesseract "$OUT/ocr_$1.png" - --psm 11 2> /dev/null | tr -s ' \n' ' '
}
# first_row_offers_watch SHOT: the table's first row (at 1088 x 578) ends in "watch replay" (the "y" may be cut).
first_row_offers_watch() {
  "$CONVERT" "$OUT/$1.png" -crop 440x30+324+210 +repage -colorspace gray -resize 400% "$OUT/ocr_row_$1.png"
  local row
  row=$(tesseract "$OUT/ocr_row_$1.png" - --psm 7 2> /dev/null)
  echo "first row of $1 reads: $row"
  echo "$row" | grep -q "watch repl"
}
# watch_first_row STYLE LABEL: the menu's extras > highscores; Return on the first row (chosen when the screen
# opens) plays its replay in the window; at its end the head-up display shows the score in the replay's name.
watch_first_row() {
  local style=$1 label=$2 score n
  score=$(grep -ao "replay saved to .*replay-S$style-[^ ]*\.clrp" out.txt | tail -1 | sed 's/.*-\([0-9]*\)\.clrp$/\1/')
  [ -n "$score" ] || fail "no saved replay of style $style in the log"
  find_tree
  click_entry extras 474
  sleep 2
  click_entry highscores 214
  sleep 1.5
  shot "table_$label"
  first_row_offers_watch "table_$label" || fail "the highscore screen offers no \"watch replay\" ($label)"
  n=$(grep -ac "watching the replay" out.txt)
  xdotool key Return
  for _ in $(seq 1 100); do [ "$(grep -ac "watching the replay" out.txt)" -gt "$n" ] && break; sleep 0.1; done
  [ "$(grep -ac "watching the replay" out.txt)" -gt "$n" ] || fail "Return on the row did not play its replay"
  sleep 4
  shot "watching_$label"
  wait_log out.txt "replay replay-S$style-.*-$score.clrp played to its end" 900 || fail "the watched $label replay did not end"
  grep -a "replay replay-S$style-.*played to its end" out.txt | tail -1
  grep -aq "replay replay-S$style-.*-$score.clrp played to its end: score $score," out.txt ||
    fail "the watched $label replay ended at another score than its row's $score"
  sleep 1.5  # the shown score counts up to the end
  shot "watched_end_$label"
  local hud
  hud=$(hud_text "watched_end_$label")
  echo "$label replay's end reads: $hud"
  echo "$hud" | grep -Eq "SCORE: ?$score( |$)" || fail "the head-up display does not show $score at the watched $label replay's end"
  # Back on the highscore screen after the end.
  sleep 4
  shot "back_$label"
}
start_game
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
sleep 2
watch_first_row 0 classic
xdotool key Escape          # closes the screen
sleep 1
# A fresh start for the second game: the start menu at its first entry.
stop_game
start_game
# 2. Mouse-O-Mania, played with the mouse alone: START NEW GAME, eight entries below Classic, level 0; clicks,
# right clicks and drags over the arena until the game ends.
xdotool key --delay 200 Down Return
sleep 0.5
xdotool key --delay 150 Down Down Down Down Down Down Down Down
sleep 0.5
xdotool key --delay 300 Return Return
sleep 1
wait_log out.txt "Mouse" 5 || true
geometry=$(xdotool getwindowgeometry "$W" | sed -n 's/.*Geometry: //p')
GW=${geometry%x*}
GH=${geometry#*x}
# The game's end: its replay is saved (keys that came after the first game's end may have changed the name).
n=0
for _ in $(seq 1 600); do
  grep -aq "replay saved to.*replay-S10-" out.txt && break
  kill -0 "$pid" 2> /dev/null || fail "the game ended"
  n=$((n + 1))
  x=$(( GW * 2 / 5 + (n * 37 % (GW / 5)) ))
  y=$(( GH / 4 + (n * 53 % (GH / 2)) ))
  xdotool mousemove --window "$W" "$x" "$y"
  case $((n % 4)) in
    0) xdotool click 3 ;;
    1) xdotool mousedown 1; xdotool mousemove --window "$W" $((x + 40)) "$y"; sleep 0.1; xdotool mouseup 1 ;;
    *) xdotool click 1 ;;
  esac
  sleep 0.15
done
wait_log out.txt "replay saved to.*replay-S10-" 30 || fail "the Mouse-O-Mania game did not end with a replay"
sleep 1
xdotool key Return
wait_log out.txt "highscores saved to.*" 30 || true
sleep 2
watch_first_row 10 mouse
# Watched again and stopped with Escape: the screen comes back.
n=$(grep -ac "watching the replay" out.txt)
xdotool key Return
sleep 3
shot watching_again
xdotool key Escape
wait_log out.txt "replay replay-S10-.* stopped" 10 || fail "Escape did not stop the replay being watched"
sleep 1.5
shot stopped
first_row_offers_watch stopped || fail "the highscore screen did not come back after Escape"
xdotool key Escape
sleep 1
stop_game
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
# The music played on past its first track: the shuffle drew a next one when a track ended.
[ "$(grep -ac "^music: .*(shuffled)" out.txt)" -ge 3 ] ||
  { echo "FAIL: the music did not shuffle on to a next track: $(grep -a "^music:" out.txt | tr '\n' '|')"; exit 1; }
# Watching added no row: the table holds the two games played.
python3 -c "import struct,sys; d=open('highscore.dat','rb').read(); c=struct.unpack('<i',d[8:12])[0]; sys.exit(0 if c == 2 else 1)" ||
  { echo "FAIL: the highscore table does not hold exactly the two games played"; exit 1; }
# check_replay ROW STYLE: the replay of highscore row ROW (counted from 0) plays to that row's result.
check_replay() {
  python3 - highscore.dat "$1" "$2" "$SIM" <<'PY'
import glob, re, struct, subprocess, sys
data = open(sys.argv[1], "rb").read()
index, style_wanted, sim = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
row = data[12 + 136 * index: 12 + 136 * (index + 1)]
score, lines, pieces, duration = struct.unpack("<4i", row[24:40])
style, = struct.unpack("<i", row[108:112])
minute, hour, day, month, year = struct.unpack("<5i", row[116:136])
assert style == style_wanted, (style, style_wanted)
tail = "-%04d%02d%02d-%02d%02d-%d.clrp" % (year, month, day, hour, minute, score)
files = [f for f in glob.glob("replay-S%d-*.clrp" % style) if f.endswith(tail)]
assert len(files) == 1, ("replay files of the row", files, tail)
run = subprocess.run([sim, "--replay", files[0], "--json", files[0] + ".json"], capture_output=True, text=True)
assert run.returncode == 0, run.stderr
m = re.search(r"replay: score (\d+), lines (\d+), pieces (\d+), duration (\d+) s, game over", run.stdout)
assert m, "no result line: " + run.stdout[-300:]
got = tuple(int(x) for x in m.groups())
size = len(open(files[0], "rb").read())
print("%s (%d bytes): row score %d lines %d pieces %d duration %d s; replay %s" %
      (files[0], size, score, lines, pieces, duration, got))
assert got == (score, lines, pieces, duration), "the replay's result differs from its row"
assert pieces > 5 or style == 10, "the game was too short to say anything"
PY
}
check_replay 0 0 || { echo "FAIL: the Classic game's replay does not match its row"; exit 1; }
check_replay 1 10 || { echo "FAIL: the Mouse-O-Mania game's replay does not match its row"; exit 1; }
replays=(replay-S0-*.clrp)
# A damaged copy is refused with the file's name and exit status 2.
python3 -c "import sys; d=bytearray(open(sys.argv[1],'rb').read()); d[len(d)//2]^=0x40; open('damaged.clrp','wb').write(d)" "${replays[0]}"
"$SIM" --replay damaged.clrp > /dev/null 2> damaged_err.txt
drc=$?
[ "$drc" = 2 ] && grep -q '"damaged.clrp"' damaged_err.txt && ! grep -q usage damaged_err.txt ||
  { echo "FAIL: a damaged replay gave $drc: $(cat damaged_err.txt)"; exit 1; }
echo "PASS: a Classic game played with keys, a pause and a resume from the menu, and a Mouse-O-Mania game played" \
     "with the mouse, each left a replay that the simulator plays to its row's score, lines, pieces and duration" \
     "and that, watched in the window, ends at the row's score on the head-up display; no row added by watching;" \
     "Escape stops watching; the music shuffled on; a damaged copy is refused"
