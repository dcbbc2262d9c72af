#!/usr/bin/env bash
# End-to-end: a new player's first minutes, in the real game under Xvfb with xdotool, options seeded with the
# player name "Tester" and otherwise the default presets.
#   1. A Classic game at level 20 (it ends within seconds) with a key held through its end: "GAME OVER" over the
#      arena (OCR), then the results panel with the rank beside the table (OCR); the name field still holds
#      "Tester" (Return saves the record under that name).
#      The window's title is "Cubelune" (no frame rate with the default options).
#   1b. The same game again with keys tapped all through its end and the "GAME OVER" moment (w, space and the pause
#      key p, each again within half a second): the name field still holds "Tester" when the table opens.
#   2. In a running game Escape, Escape, Return asks "quit and lose the running game?" and the game keeps running;
#      Escape answers no and the game goes on (the question is gone, the program runs). Asked again in a fresh game,
#      the question opens with "no" framed; Tab, Return says "yes": the program ends with exit code 0 and saves the
#      options.
#   3. The log console: 5 s and 40 s into a Classic game no console text is over the arena (OCR finds none of
#      "loading", "bitrate", "vendor", "lines deleted"); with the option at "always" it shows as before.
#   4. Without a game Escape, Escape quits at once.
# Usage: e2e_first_minutes.sh <path to cubelune> <path to cubelune-sim> <output folder>
set -uo pipefail

GAME=$1
SIM=$2
OUT=$3
source "$(dirname "$0")/e2e_common.sh"
e2e_require xvfb-run xdotool import tesseract python3
e2e_game_folder "$GAME" "$OUT"

(cd "$OUT/game" && "$SIM" --save-options cubelune.dat > /dev/null) || { echo "FAIL: could not seed the options"; exit 1; }
# seed CONSOLE: the player name "Tester", byte 520 ("log console") as given.
cat > "$OUT/seed.py" <<'PY'
import sys
path, console = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
data[524:540] = b"Tester".ljust(16, b"\0")  # playerName of player 1
data[520] = console
open(path, "wb").write(data)
PY
python3 "$OUT/seed.py" "$OUT/game/cubelune.dat" 0
cp "$OUT/game/cubelune.dat" "$OUT/seeded.dat"

cat > "$OUT/drive.sh" <<'DRIVE'
source "$E2E_COMMON"
set -uo pipefail
OUT=$1
CONVERT=$2
cd "$OUT/game"
pid=0
start_game() {
  ./cubelune > "$1" 2> "$2" &
  pid=$!
  W=$(timeout 60 xdotool search --sync --pid "$pid" | head -1)
  [ -n "$W" ] || fail "no window"
  wait_log "$1" "loading bigfont" 60 || fail "the game did not load"
  sleep 2
  xdotool windowfocus --sync "$W" 2> /dev/null || true
}
shot() { timeout 30 import -window "$W" "$OUT/$1.png"; }
# ocr SHOT WIDTH HEIGHT X Y [PSM [THRESHOLD]]: the text of a region (white letters made black on white).
ocr() {
  "$CONVERT" "$OUT/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace gray -threshold "${7:-70}%" -negate \
    "$OUT/ocr_$1.png"
  tesseract "$OUT/ocr_$1.png" - --psm "${6:-6}" 2> /dev/null | tr -s ' \n' ' '
}
stop_game() {
  kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  pid=0
  [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
}
# START NEW GAME, Classic, the level list (at level 0), Up to level 20, Return.
classic_at_level_20() {
  xdotool key --delay 250 Down Return
  sleep 0.5
  xdotool key --delay 250 Up Return
  sleep 0.8
  xdotool key --delay 250 Up
  sleep 0.8
  xdotool key Return
}

# 1. Game over with a key held through the end.
start_game out1.txt err1.txt
title=$(xdotool getwindowname "$W")
echo "title: '$title'"
[ "$title" = "Cubelune" ] || fail "the window's title is '$title', not 'Cubelune'"
classic_at_level_20
sleep 0.5
xdotool keydown x
# Pictures as fast as they come until the result reaches the table; then the one that shows "GAME OVER".
n=0
for i in $(seq 1 300); do
  shot over_$i
  n=$i
  grep -qx "Tester" out1.txt && break
  kill -0 "$pid" 2> /dev/null || fail "the game ended"
done
seen=""
for i in $(seq "$n" -1 1); do
  text=$(ocr over_$i 600 80 244 250 7 88)
  if echo "$text" | grep -Eiq "GAME ?OVER"; then seen=$i; break; fi
done
[ -n "$seen" ] || fail "no GAME OVER over the arena in $n pictures"
cp "$OUT/over_$seen.png" "$OUT/game_over_moment.png"
echo "GAME OVER read in picture $seen of $n: '$text'"
wait_log out1.txt "^Tester$" 60 || fail "the result did not reach the table"
sleep 1.5
shot results
xdotool keyup x
# The results panel beside the table (its place at 1088 x 578), small letters enlarged for the OCR.
"$CONVERT" "$OUT/results.png" -crop 140x185+615+196 +repage -colorspace gray -resize 300% -threshold 60% -negate \
  "$OUT/ocr_results.png"
results=$(tesseract "$OUT/ocr_results.png" - --psm 6 2> /dev/null | tr -s ' \n' ' ')
echo "results read: '$results'"
echo "$results" | grep -Eq "[l1I]st of 1" || fail "no rank in the results panel"
echo "$results" | grep -Eq "core: ?[0-9]+" || fail "no score in the results panel"
sleep 0.5
xdotool key Return
wait_log out1.txt "highscores saved to" 30 || fail "no highscores saved after Return"
python3 - highscore.dat <<'PY' || fail "the record is not named Tester: a held key reached the name field"
import sys
data = open(sys.argv[1], "rb").read()
name = data[12:28].split(b"\0")[0]
assert name == b"Tester", name
PY

# 1b. REPEAT LAST: Classic at level 20 again, keys tapped until the result reaches the table (its names are logged
# once more). Each key comes again within 0.45 s, so a tap that falls just after the table opened is one of the
# game's too.
sleep 1
xdotool key Return
before=$(grep -cx "Tester" out1.txt)
taps=0
for i in $(seq 1 400); do
  [ "$(grep -cx "Tester" out1.txt)" -gt "$before" ] && break
  kill -0 "$pid" 2> /dev/null || fail "the game ended"
  case $((i % 3)) in 0) k=w ;; 1) k=space ;; 2) k=p ;; esac
  xdotool key "$k"
  taps=$((taps + 1))
  sleep 0.15
done
[ "$(grep -cx "Tester" out1.txt)" -gt "$before" ] || fail "the second game did not reach the table"
echo "$taps keys tapped through the second game's end"
sleep 1.5
shot results_tapped
sleep 0.5
saves=$(grep -c "highscores saved to" out1.txt)
xdotool key Return
for _ in $(seq 1 300); do [ "$(grep -c "highscores saved to" out1.txt)" -gt "$saves" ] && break; sleep 0.1; done
[ "$(grep -c "highscores saved to" out1.txt)" -gt "$saves" ] || fail "no highscores saved after the second game"
python3 - highscore.dat <<'PY' || fail "a key tapped during the game's end reached the name field"
import sys
data = open(sys.argv[1], "rb").read()
names = [data[12 + 136 * i:28 + 136 * i].split(b"\0")[0] for i in range(2)]
assert names == [b"Tester", b"Tester"], names
PY

# 2. The quit question in a running game: REPEAT LAST starts Classic at level 20 again; at once Escape, Escape,
# Return.
sleep 1
xdotool key Return
sleep 1.5
xdotool key Escape
sleep 0.6
xdotool key Escape
sleep 0.6
xdotool key Return
sleep 1.5
shot question
kill -0 "$pid" 2> /dev/null || fail "Escape, Escape, Return ended the program during a game"
# The question box, centred on the window (its place at 1088 x 578), small letters enlarged.
"$CONVERT" "$OUT/question.png" -crop 250x30+420+255 +repage -colorspace gray -resize 300% -threshold 60% -negate \
  "$OUT/ocr_question.png"
question=$(tesseract "$OUT/ocr_question.png" - --psm 7 2> /dev/null)
echo "question read: '$question'"
echo "$question" | grep -q "quit and lose" || fail "no question shown"
xdotool key Escape
sleep 1.5
shot answered
kill -0 "$pid" 2> /dev/null || fail "Escape on the question ended the program"
"$CONVERT" "$OUT/answered.png" -crop 250x30+420+255 +repage -colorspace gray -resize 300% -threshold 60% -negate \
  "$OUT/ocr_answered.png"
tesseract "$OUT/ocr_answered.png" - --psm 7 2> /dev/null | grep -q "quit and lose" &&
  fail "the question is still shown after Escape"
ocr answered 1088 578 0 0 | grep -q "RESUME" && fail "Escape did not go back to the game"
stop_game

# 2b. A fresh Classic game at level 0 (the one at level 20 would end while the question is looked at); asked
# again, "no" has the focus (the gold frame lies right of the box's middle); Tab, Return says "yes".
cp "$OUT/seeded.dat" cubelune.dat
start_game out2.txt err2.txt
e2e_start_classic_game
sleep 1
xdotool key Escape
sleep 0.6
xdotool key Escape
sleep 0.6
xdotool key Return
sleep 1.5
shot question_focus
gold_side() {
  "$CONVERT" "$OUT/$1.png" -crop 400x160+344+209 +repage -depth 8 txt:- |
    awk -F'[,: ()]+' '/^[0-9]/ { if ($3 > 220 && $4 > 180 && $5 < 110) { n++; sx += $1 } }
                      END { if (n < 20) print "none"; else if (sx / n > 200) print "right"; else print "left" }'
}
side=$(gold_side question_focus)
echo "focus frame: $side"
[ "$side" = "right" ] || fail "the quit question did not open with \"no\" framed (focus frame: $side)"
xdotool key Tab
sleep 0.4
shot question_yes
side=$(gold_side question_yes)
echo "focus frame after Tab: $side"
[ "$side" = "left" ] || fail "Tab did not move the focus to \"yes\" (focus frame: $side)"
xdotool key Return
for _ in $(seq 1 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$pid" 2> /dev/null && fail "Tab, Return on the quit question did not end the program"
wait "$pid"
rc=$?
pid=0
[ "$rc" -eq 0 ] || fail "exit code $rc after \"yes\" on the quit question"
grep -q "options saved to" out2.txt || fail "the options were not saved after \"yes\""

# 3. The console over a Classic game at level 0, default presets ("while loading").
console_check() {
  start_game "out_$1.txt" "err_$1.txt"
  e2e_start_classic_game
  sleep 5
  shot "console_$1_5s"
  sleep 35
  shot "console_$1_40s"
  stop_game
}
# The seeded options again (the games above left Classic at level 20 as the last game).
cp "$OUT/seeded.dat" cubelune.dat
console_check loading
# The console's place (from 0.3 of the window's width and height up), its small letters enlarged.
console_ocr() {
  "$CONVERT" "$OUT/$1.png" -crop 420x400+315+15 +repage -colorspace gray -resize 200% -threshold 55% -negate \
    "$OUT/ocr_$1.png"
  tesseract "$OUT/ocr_$1.png" - --psm 6 2> /dev/null | tr -s ' \n' ' '
}
for s in 5s 40s; do
  t=$(console_ocr console_loading_$s)
  echo "while loading, $s: '$t'"
  echo "$t" | grep -Eiq "loading|bitrate|vendor|lines deleted" && fail "console text over the game after $s"
done
cp "$OUT/seeded.dat" cubelune.dat
python3 "$OUT/seed.py" cubelune.dat 1
console_check always
t=$(console_ocr console_always_5s)
echo "always, 5s: '$t'"
echo "$t" | grep -Eiq "load|bitrate|vendor|channel|deleted|wav|free" || fail "no console with \"always\""

# 4. Without a game, Escape, Escape quits at once.
start_game out4.txt err4.txt
xdotool key Escape
sleep 0.6
xdotool key Escape
for _ in $(seq 1 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$pid" 2> /dev/null && fail "Escape, Escape without a game did not quit"
wait "$pid"
[ $? -eq 0 ] || fail "exit code after QUIT"
echo "PASS"
DRIVE

e2e_xvfb bash "$OUT/drive.sh" "$OUT" "$CONVERT"
