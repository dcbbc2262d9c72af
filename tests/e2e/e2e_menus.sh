#!/usr/bin/env bash
# End-to-end: the in-game menus as a new player meets them, under Xvfb with xdotool.
#   1. A fresh start (no options file; a "first startup:" window, if the build has one, is answered with "OK"):
#      the menu tree's first entry reads "first time help" and opens the welcome box, which "ok" closes.
#   2. "CONTROLS", "Player 1", "rotate cclockwise", the key "k", Return: the entry shows "k". Back, Back.
#   3. A Classic game turns its piece with "k" (screenshots of the arena before and after; the landing marker
#      takes the turned shape).
#   4. QUIT asks over the running game; SIGTERM then ends it and saves the binding (the options file holds "k" for
#      the first player's action 7); a second run shows it in the key
#      configuration.
# The coordinates are those of the default window on a 1280 x 720 desktop (1088 x 578), which the test checks.
# Usage: e2e_menus.sh <path to cubelune> <output folder for logs and screenshots>
# Exits 77 (skipped) only when the virtual display or a tool is missing.
set -uo pipefail

GAME=$1
OUT=$2
source "$(dirname "$0")/e2e_common.sh"
e2e_require xvfb-run xdotool import compare tesseract
e2e_game_folder "$GAME" "$OUT"

cat > "$OUT/drive.sh" <<'DRIVE'
source "$E2E_COMMON"
set -uo pipefail
OUT=$1
CONVERT=$2
cd "$OUT/game"
shot() { import -window "$W" "$OUT/$1.png"; }
# OCR of a region of a screenshot: ocr NAME WIDTH HEIGHT X Y [threshold]
ocr() {
  local pre=(-colorspace gray -resize 300%)
  [ -n "${6:-}" ] && pre+=(-threshold "$6" -negate)
  "$CONVERT" "$OUT/$1.png" -crop "$2x$3+$4+$5" +repage "${pre[@]}" "$OUT/$1_ocr_$4_$5.png"
  tesseract "$OUT/$1_ocr_$4_$5.png" - --psm 7 2> /dev/null | tr -s ' \n' ' '
}
click() {
  xdotool mousemove --window "$W" "$1" "$2"
  sleep 0.3
  xdotool mousemove --window "$W" $(( $1 + 1 )) "$2" click 1
}
keys() { xdotool key --delay 150 "$@"; }
# Starts the game and finds its window (of the game's process, titled "Cubelune"), answering a first-start
# window with "OK" when one comes.
start_game() {
  ./cubelune > "$1" 2> "$2" &
  pid=$!
  W=""
  for _ in $(seq 1 600); do
    F=$(xdotool search --name '^first startup:$' 2> /dev/null | head -1)
    if [ -n "$F" ]; then
      echo "answering the first-start window with OK"
      sleep 1
      xdotool mousemove --window "$F" 80 189 click 1
      sleep 1
    fi
    W=$(xdotool search --all --pid "$pid" --name '^Cubelune' 2> /dev/null | head -1)
    [ -n "$W" ] && break
    kill -0 "$pid" 2> /dev/null || fail "the game ended at start-up"
    sleep 0.1
  done
  [ -n "$W" ] || fail "no game window"
  wait_log "$1" "first frame with the arena" 60 || fail "the game did not draw its first frame"
  geometry=$(xdotool getwindowgeometry "$W" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "1088x578" ] || fail "window is $geometry, the test's coordinates are for 1088x578"
  xdotool windowfocus --sync "$W" 2> /dev/null || true
  sleep 2.5  # the menus fade and grow in
}
# Finds the lit first entry of the menu tree (a white box) on row 56 left of the statistics panel: sets TX0 TX1.
find_tree() {
  "$CONVERT" "$OUT/$1.png" -crop 848x1+0+56 +repage -depth 8 txt:- |
    awk -F'[,: ]+' '/#F[CDEF]F[CDEF]F[CDEF]/ { x = $1; if (x == last + 1) { run++ } else { run = 1; start = x }
                     last = x; if (run > best) { best = run; bs = start } }
                     END { if (best > 60) print bs, bs + best - 1 }' > "$OUT/tree.txt"
  read -r TX0 TX1 < "$OUT/tree.txt" || fail "no lit menu entry found on the screenshot $1"
}

# --- first run: a fresh start
start_game out1.txt err1.txt
shot root_menu
find_tree root_menu
first=$(ocr root_menu $(( TX1 - TX0 + 1 )) 32 "$TX0" 51)
echo "first entry of the menu tree: '$first'"
echo "$first" | grep -q "first time help" || fail "the first entry is not \"first time help\""
# It opens the welcome box.
click $(( (TX0 + TX1) / 2 )) 67
sleep 1.5
shot message_box
welcome=$(ocr message_box 500 28 290 150)
echo "message box: '$welcome'"
echo "$welcome" | grep -q "Welcome to Cubelune" || fail "no welcome box"
# "ok" (centred at the box's bottom: 14 lines of text) closes it.
click 544 405
sleep 1.5
shot message_box_closed
echo "$(ocr message_box_closed 500 28 290 150)" | grep -q "Welcome" && fail "\"ok\" did not close the welcome box"

# CONTROLS, Player 1 (the first player), the key configuration.
keys Down Down Down Return
sleep 1
shot player_selection
keys Return
sleep 1.5
shot key_configuration
for _ in $(seq 1 9); do keys Down; done  # to "rotate cclockwise"
sleep 1.5
shot key_configuration_hint
hint=$(ocr key_configuration_hint 560 30 440 97 80%)
echo "hint: '$hint'"
echo "$hint" | grep -Eq "play piece|counter" || fail "no hint for \"rotate cclockwise\""
keys Return
sleep 1.2
keys k
sleep 1
shot learn_widget
keys Return
sleep 1.2
shot key_configuration_k
row=$(ocr key_configuration_k 300 28 100 279 80%)
echo "entry: '$row'"
echo "$row" | grep -Eq "cclockwise ?: ?k" || fail "the entry does not show the new key"
# Back to the player selection, Back to the start menu.
for _ in $(seq 1 9); do keys Down; done
keys Return
sleep 1
keys Up Return
sleep 1

# A Classic game: START NEW GAME, Classic (one above the fresh default, Color), level 0.
keys Down Return
sleep 1
keys Up
sleep 0.5
keys Return
sleep 1
keys Return
sleep 3  # the title fades out
# The landing marker at the bottom of the (still empty) arena has the falling piece's shape and stays put while
# the piece falls; "k" turns the piece and with it the marker. So: two frames without a key show (nearly) the same
# marker, and the frame after "k" clearly another one. (The log console above is left out: it scrolls on its own.) An O piece turns
# into itself, and a piece may lock in between: then the piece is dropped and the next one tried.
marker_change() {
  compare -metric AE -fuzz 15% -extract 290x110+400+425 "$OUT/$1.png" "$OUT/$2.png" null: 2>&1 | sed 's/[^0-9].*//'
}
turned=no
for attempt in 1 2 3 4 5 6; do
  shot fall_1
  sleep 0.4
  shot fall_2
  keys k
  sleep 0.5
  shot turned
  still=$(marker_change fall_1 fall_2)
  moved=$(marker_change fall_2 turned)
  echo "attempt $attempt: marker pixels changed without a key: $still, after k: $moved"
  # The sky and the effects behind the arena move a little on their own: the turn must change clearly more.
  if [ "${moved:-0}" -gt $(( 3 * ${still:-100000} + 300 )) ]; then
    turned=yes
    cp "$OUT/fall_2.png" "$OUT/arena_before_k.png"
    cp "$OUT/turned.png" "$OUT/arena_after_k.png"
    break
  fi
  # Off to one side and dropped, so that the middle stays low; the next piece comes in at the top.
  if [ $((attempt % 2)) -eq 1 ]; then keys Left Left Left Left space space; else keys Right Right Right Right space space; fi
  sleep 0.8
done
[ "$turned" = yes ] || fail "\"k\" did not turn the piece"

# Escape: the start menu over the paused game; Escape selects QUIT, Return asks whether to lose the running game
# (the game goes on); SIGTERM then ends the program as a normal end would, saving the options.
keys Escape
sleep 1
keys Escape
sleep 0.5
keys Return
sleep 2
kill -0 "$pid" 2> /dev/null || fail "QUIT ended a running game without asking"
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
[ "$(stat -c %s cubelune.dat)" -eq 7284 ] || fail "no 7284-byte options file"
# The first player's binding of action 7: a key press (kind 2) of key 107 ("k").
kind=$(od -An -tu1 -j1564 -N1 cubelune.dat | tr -d ' ')
sym=$(od -An -tu4 -j1576 -N4 cubelune.dat | tr -d ' ')
[ "$kind" = 2 ] && [ "$sym" = 107 ] || fail "the options file holds kind $kind key $sym for the binding"

# --- second run: the options are read, the key configuration shows the binding
start_game out2.txt err2.txt
grep -q "options loaded from" out2.txt || fail "the second run did not read the options"
shot root_menu_second
find_tree root_menu_second
first=$(ocr root_menu_second $(( TX1 - TX0 + 1 )) 32 "$TX0" 51)
echo "first entry of the menu tree in the second run: '$first'"
echo "$first" | grep -q "repeat last game" || fail "the second run's first entry is not \"repeat last game\""
keys Down Down Down Return
sleep 1
keys Return
sleep 1.5
shot key_configuration_second
row=$(ocr key_configuration_second 300 28 100 279 80%)
echo "entry in the second run: '$row'"
echo "$row" | grep -Eq "cclockwise ?: ?k" || fail "the second run does not show the binding"
kill -TERM "$pid"
wait "$pid"
echo "PASS: first time help and its box, the key learned and shown, the piece turned with it, saved and shown again"
DRIVE

e2e_xvfb bash "$OUT/drive.sh" "$OUT" "$CONVERT"
rc=$?
echo "--- log of the first run (tail)"
tail -c 1500 "$OUT/game/out1.txt" 2> /dev/null | tr -s '\n' | tail -12
exit $rc
