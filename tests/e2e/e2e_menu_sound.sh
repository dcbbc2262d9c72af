#!/usr/bin/env bash
# End-to-end: the options menu's "sound fx: " and "music: " switches take effect at once, heard through OpenAL's
# wave writer. With the menu tree: "> extras", "> options", then
#   A  "sound fx: " off           music only: not silent
#   B  "music: " off, arrow keys  (the screens' key sounds would play) silent: no music, no effect
#   C  "sound fx: " on, arrow keys the key sounds: not silent
#   D  "sound fx: " off, arrow keys silent again
# The options file is seeded (no first start). Coordinates are for the default 1088 x 578 window.
# Usage: e2e_menu_sound.sh <path to cubelune> <path to cubelune-sim> <output folder>
set -uo pipefail

GAME=$1
SIM=$2
OUT=$3
source "$(dirname "$0")/e2e_common.sh"
e2e_require xvfb-run xdotool import sox
e2e_game_folder "$GAME" "$OUT"
"$SIM" --save-options "$OUT/game/cubelune.dat" > /dev/null 2>&1 || { echo "FAIL: could not seed the options"; exit 1; }
cat > "$OUT/alsoft.conf" <<CONF
[general]
drivers = wave
channels = mono
sample-type = int16
frequency = 22050
[wave]
file = $OUT/sound.wav
CONF
unset ALSOFT_DRIVERS
export ALSOFT_CONF="$OUT/alsoft.conf"

cat > "$OUT/drive.sh" <<'DRIVE'
source "$E2E_COMMON"
set -uo pipefail
OUT=$1
CONVERT=$2
cd "$OUT/game"
now() { date +%s.%N; }
click() {
  xdotool mousemove --window "$W" "$1" "$2"
  sleep 0.3
  xdotool mousemove --window "$W" $(( $1 + 1 )) "$2" click 1
  sleep 1.5  # the next menu fades and grows in
}
arrows() { for _ in 1 2 3 4 5 6; do xdotool key Down; sleep 0.4; done; }

./cubelune > out.txt 2> err.txt &
pid=$!
W=""
for _ in $(seq 1 600); do
  W=$(xdotool search --all --pid "$pid" --name '^Cubelune' 2> /dev/null | head -1)
  [ -n "$W" ] && break
  kill -0 "$pid" 2> /dev/null || fail "the game ended at start-up"
  sleep 0.1
done
[ -n "$W" ] || fail "no game window"
for _ in $(seq 1 600); do grep -q "first frame with the arena" out.txt && break; sleep 0.1; done
geometry=$(xdotool getwindowgeometry "$W" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "1088x578" ] || fail "window is $geometry, the test's coordinates are for 1088x578"
xdotool windowfocus --sync "$W" 2> /dev/null || true
sleep 2.5
import -window "$W" "$OUT/start.png"
# The lit first entry of the menu tree on row 56 gives the tree's centre.
"$CONVERT" "$OUT/start.png" -crop 848x1+0+56 +repage -depth 8 txt:- |
  awk -F'[,: ]+' '/#F[CDEF]F[CDEF]F[CDEF]/ { x = $1; if (x == last + 1) { run++ } else { run = 1; start = x }
                   last = x; if (run > best) { best = run; bs = start } }
                   END { if (best > 60) print bs + int(best / 2) }' > "$OUT/tree.txt"
read -r X < "$OUT/tree.txt" || fail "no menu tree on screen"
click "$X" 474  # "> extras", the twelfth of thirteen entries
click "$X" 178  # "> options", the first of seven
import -window "$W" "$OUT/options_menu.png"
click "$X" 307  # "sound fx: " off
tA=$(now); sleep 2.5; tA2=$(now)
click "$X" 270  # "music: " off
tB=$(now); arrows; tB2=$(now)
click "$X" 307  # "sound fx: " on
import -window "$W" "$OUT/options_menu_fx_on.png"
tC=$(now); arrows; tC2=$(now)
click "$X" 307  # "sound fx: " off
tD=$(now); arrows; tD2=$(now)
kill -TERM "$pid"
wait "$pid"
tEnd=$(now)
printf '%s\n' "$tA $tA2" "$tB $tB2" "$tC $tC2" "$tD $tD2" "$tEnd" > "$OUT/times.txt"
DRIVE

e2e_xvfb bash "$OUT/drive.sh" "$OUT" "$CONVERT" || exit 1
[ -s "$OUT/sound.wav" ] || { echo "FAIL: no recording"; exit 1; }
duration=$(soxi -D "$OUT/sound.wav")
tEnd=$(tail -1 "$OUT/times.txt")
# The loudest sample of a phase, in the recording's time (which ends when the game closed its device), leaving a
# quarter second at each end for the switches to act.
loudest() {
  local start end
  start=$(awk -v d="$duration" -v e="$tEnd" -v t="$1" 'BEGIN { printf "%.3f", d - (e - t) + 0.25 }')
  end=$(awk -v d="$duration" -v e="$tEnd" -v t="$2" 'BEGIN { printf "%.3f", d - (e - t) - 0.25 }')
  sox "$OUT/sound.wav" -n trim "$start" "=$end" stat 2>&1 | sed -n 's/^Maximum amplitude: *//p'
}
fail=0
check() {  # check NAME LINE loud|silent
  read -r a b < <(sed -n "$2p" "$OUT/times.txt")
  local m
  m=$(loudest "$a" "$b")
  echo "phase $1: loudest sample $m"
  if [ "$3" = loud ]; then
    awk -v m="$m" 'BEGIN { exit !(m > 0.02) }' || { echo "FAIL: phase $1 should be heard"; fail=1; }
  else
    awk -v m="$m" 'BEGIN { exit !(m < 0.002) }' || { echo "FAIL: phase $1 should be silent"; fail=1; }
  fi
}
echo "recording: $duration s"
check "A (sound fx off, music on)" 1 loud
check "B (music off, sound fx off, arrow keys)" 2 silent
check "C (sound fx on, arrow keys)" 3 loud
check "D (sound fx off, arrow keys)" 4 silent
[ $fail -eq 0 ] && echo "PASS: the switches silence the effects and the music at once, and bring the effects back"
exit $fail
