#!/usr/bin/env bash
# End-to-end: the options dialog of the real game under Xvfb, driven by xdotool as a new user would.
#   1. A fresh start (no options file) shows "first startup:" before any game window; "expert gamer" and "OK"
#      start the game with the expert preset.
#   2. "OPTIONS" opens the dialog filled with the current values (the expert key delay and repeat, read by OCR);
#      every tab is photographed.
#   3. A binding button plus a key of the on-screen keyboard assigns that key (the button's label changes).
#   4. The "Colors" tab turns the piece colours magenta: the arena shows it.
#   5. "800x600 (svga)" and "restart" restart the world: the game window has the new size.
#   6. "640x480 (vga)" and "later" keep the size now; after QUIT the options file holds everything above and the
#      next start opens at 640 x 480 without the first-start dialog.
# Usage: e2e_options.sh <path to cubelune> <output folder for logs and screenshots>
# Exits 77 (skipped) only when the virtual display or a tool is missing.
set -uo pipefail

GAME=$1
OUT=$2
source "$(dirname "$0")/e2e_common.sh"
e2e_require xvfb-run xdotool import tesseract python3
e2e_game_folder "$GAME" "$OUT"

cat > "$OUT/drive.sh" <<'DRIVE'
source "$E2E_COMMON"
set -uo pipefail
OUT=$1
CONVERT=$2
cd "$OUT/game"
pid=
# The visible window whose name matches $1 (waits up to 30 s).
window_named() { timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -1; }
# The game's own (SDL) window: the process's window that is not one of the dialog's.
game_window() {
  for _ in $(seq 1 300); do
    for w in $(xdotool search --onlyvisible --pid "$pid" 2> /dev/null); do
      case $(xdotool getwindowname "$w") in Options|"select key for"*|*resets:|"first startup:") ;; *) echo "$w"; return ;; esac
    done
    sleep 0.1
  done
}
size_of() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p'; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.4; }
# Reads the number in a box of window $1 (x y w h) by OCR.
read_number() {
  import -window "$1" "$OUT/ocr_src.png"
  "$CONVERT" "$OUT/ocr_src.png" -crop "${4}x${5}+${2}+${3}" +repage -colorspace gray -resize 400% -threshold 50% \
    "$OUT/ocr_$6.png"
  tesseract "$OUT/ocr_$6.png" - --psm 7 -c tessedit_char_whitelist=0123456789 2> /dev/null | tr -dc '0-9'
}
# Pixels of window $1's screenshot $2 whose colour is magenta-like (red and blue high, green low).
magenta_pixels() {
  import -window "$1" "$OUT/$2.png"
  "$CONVERT" "$OUT/$2.png" -depth 8 rgb:- | python3 -c '
import sys
d = sys.stdin.buffer.read()
print(sum(1 for i in range(0, len(d) - 2, 3) if d[i] > 110 and d[i + 2] > 110 and d[i + 1] < 70 and abs(d[i] - d[i + 2]) < 70))'
}
# Clicks the start-menu entry $1 where OCR finds it (keys would depend on which entry the pointer left highlighted).
click_entry() {
  local width x= y=
  # The menu may still be fading in (a slow machine, a fresh WORLD): look again for up to a minute.
  for _ in $(seq 1 30); do
    import -window "$G" "$OUT/menu.png"
    "$CONVERT" "$OUT/menu.png" -colorspace gray -threshold 92% -negate "$OUT/menu_ocr.png"
    width=$(identify -format %w "$OUT/menu.png")
    # The start menu sits in the left third (the in-game menu, with its own "quit", near the middle). OCR may read
    # a capital word in mixed case and add a stray mark before or after it.
    read -r x y < <(tesseract "$OUT/menu_ocr.png" - tsv 2> /dev/null |
      awk -F'\t' -v word="$1" -v maxx=$(( width / 3 )) '{w = toupper($12); gsub(/[^A-Z]/, "", w)}
        w ~ word "$" && $7 < maxx {print $7 + $9 - 20, $8 + $10 / 2; exit}')
    [ -n "${x:-}" ] && break
    sleep 2
  done
  [ -n "${x:-}" ] || fail "no $1 entry on screen"
  click "$G" "$x" "$y"
}
open_options() {
  click_entry OPTIONS
  O=$(window_named '^Options$')
  [ -n "$O" ] || fail "OPTIONS opened no dialog"
  sleep 0.5
}
# Waits up to 30 s for the game to end; its exit code.
wait_exit() {
  for _ in $(seq 1 300); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2> /dev/null && fail "the game did not end"
  wait "$pid"
}
# Tab headers of the options window (x of each label's middle, y 12).
TAB_general=28; TAB_controls=108; TAB_graphics=190; TAB_audio=246; TAB_colors=292; TAB_credits=343

# 1. First start.
./cubelune > out1.txt 2> err1.txt &
pid=$!
F=$(window_named '^first startup:$')
[ -n "$F" ] || fail "no first-start dialog"
grep -q "trying to initialize SDL" out1.txt && fail "the game window was opened before the first-start dialog"
import -window "$F" "$OUT/first_startup.png"
click "$F" 30 51     # expert gamer
click "$F" 80 189    # OK
G=$(game_window)
[ -n "$G" ] || fail "no game window after the first-start dialog"
wait_log out1.txt "loading bigfont" 60 || fail "the game did not load"
sleep 2
before=$(magenta_pixels "$G" arena_before)

# 2. OPTIONS, filled with the current values.
open_options
delay=$(read_number "$O" 440 190 36 22 delay)
repeat=$(read_number "$O" 440 220 36 22 repeat)
echo "keyboard delay shown: '$delay', repeat: '$repeat'"
[ "$delay" = 80 ] && [ "$repeat" = 50 ] || fail "the dialog does not show the expert preset's key delay and repeat"
for tab in general controls graphics audio colors credits; do
  x=TAB_$tab
  click "$O" "${!x}" 12
  import -window "$O" "$OUT/tab_$tab.png"
done

# 3. "hard drop:" (action 13, the 14th button) and the keyboard's "K".
click "$O" "$TAB_controls" 12
import -window "$O" "$OUT/binding_before.png"
click "$O" 507 328
K=$(window_named '^select key for hard drop$')
[ -n "$K" ] || fail "the binding button opened no keyboard"
import -window "$K" "$OUT/keyboard.png"
click "$K" 323 146
sleep 0.5
xdotool search --onlyvisible --name '^select key for' > /dev/null 2>&1 && fail "the keyboard stayed open"
import -window "$O" "$OUT/binding_after.png"
"$CONVERT" "$OUT/binding_after.png" -crop 155x16+430+320 +repage -colorspace gray -resize 400% -threshold 50% \
  "$OUT/binding_label.png"
label=$(tesseract "$OUT/binding_label.png" - --psm 7 2> /dev/null | tr -d ' \n')
echo "hard drop button reads: '$label'"
[ "$label" = "+k" ] || fail "the binding button does not show the new key"

# 4. Colors: every piece slot (Z 1, S 2, J 3, O 4, I 5, T 6, L 7, border 8) to magenta, picked in the chooser's
# hue box (where it shows pure magenta).
click "$O" "$TAB_colors" 12
for b in "50 165" "230 75" "140 195" "90 65" "40 85" "150 55" "200 195" "40 310"; do
  click "$O" $b
  click "$O" 454 245
done
import -window "$O" "$OUT/colors_changed.png"
click "$O" 370 420   # ok: nothing needs a restart
sleep 2
after=$(magenta_pixels "$G" arena_after)
echo "magenta pixels in the game window: $before before, $after after"
[ "$after" -gt 2000 ] && [ "$after" -gt $(( before * 4 + 1000 )) ] || fail "the arena does not show the new colours"

# 5. 800x600 and restart.
open_options
click "$O" "$TAB_graphics" 12
click "$O" 280 126
xdotool key --delay 150 Down Down Down Down Return
sleep 0.5
import -window "$O" "$OUT/resolution_800.png"
old=$G
click "$O" 370 420   # restart
wait_log out1.txt "world free'd" 60 || fail "the world did not restart"
G=
for _ in $(seq 1 300); do
  G=$(game_window)
  [ -n "$G" ] && [ "$G" != "$old" ] && break
  sleep 0.1
done
wait_log out1.txt "Resolution: 800x600" 60 || fail "the new window was not created at 800x600"
size=$(size_of "$G")
echo "game window after the restart: $size"
[ "$size" = 800x600 ] || fail "the game window is $size after the restart, not 800x600"
[ "$(grep -c 'trying to initialize SDL' out1.txt)" -eq 2 ] || fail "not exactly one restart"
sleep 3

# 6. 640x480 and later; QUIT.
open_options
click "$O" "$TAB_graphics" 12
click "$O" 280 126
xdotool key --delay 150 Up Up Up Return
sleep 0.5
import -window "$O" "$OUT/resolution_640.png"
click "$O" 460 420   # later
sleep 2
size=$(size_of "$G")
[ "$size" = 800x600 ] || fail "later changed the window now ($size)"
[ "$(grep -c 'trying to initialize SDL' out1.txt)" -eq 2 ] || fail "later restarted the world"
click_entry QUIT
wait_exit
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after QUIT"
python3 - cubelune.dat <<'PY' || fail "the options file does not hold the dialog's changes"
import struct, sys
d = open(sys.argv[1], "rb").read()
assert len(d) == 7284, len(d)
i32 = lambda o: struct.unpack_from("<i", d, o)[0]
f32 = lambda o: struct.unpack_from("<f", d, o)[0]
p1 = 524
checks = {
    "keyDelayMs (expert)": (i32(292), 80),
    "keyRepeatMs (expert)": (i32(296), 50),
    "player 1 profile (expert)": (i32(p1 + 1512), 2),
    "windowWidth (later)": (i32(7152), 640),
    "windowHeight (later)": (i32(7156), 480),
    "hard drop kind": (d[p1 + 732 + 13 * 44], 2),
    "hard drop key": (struct.unpack_from("<I", d, p1 + 732 + 13 * 44 + 12)[0], ord("k")),
    "hard drop modifiers": (struct.unpack_from("<I", d, p1 + 732 + 13 * 44 + 16)[0], 0x4000),
}
bad = [f"{k}: {v} (expected {e})" for k, (v, e) in checks.items() if v != e]
r, g, b = (f32(20 + 5 * 16 + 4 * k) for k in range(3))
if not (r > 0.7 and g < 0.3 and b > 0.7):
    bad.append(f"colour slot 5 is ({r:.2f}, {g:.2f}, {b:.2f}), not magenta")
print("\n".join(bad) if bad else "options file: expert preset, 640x480, hard drop = k, slot 5 magenta")
sys.exit(1 if bad else 0)
PY

# The next start uses the size chosen with "later" and shows no first-start dialog.
./cubelune > out2.txt 2> err2.txt &
pid=$!
wait_log out2.txt "options loaded from" 30 || fail "the second run did not read the options"
G=$(game_window)
wait_log out2.txt "Resolution: 640x480" 60 || fail "the second run did not open at 640x480"
size=$(size_of "$G")
[ "$size" = 640x480 ] || fail "the second run's window is $size"
xdotool search --onlyvisible --name '^first startup:$' > /dev/null 2>&1 && fail "first-start dialog on the second run"
kill -TERM "$pid"
wait_exit
echo "PASS: first start with the expert preset, dialog filled, key assigned, colours shown, restart at 800x600," \
  "later kept the size until the next start (640x480)"
DRIVE

e2e_xvfb bash "$OUT/drive.sh" "$OUT" "$CONVERT"
rc=$?
echo "--- log of the first run (tail)"
tail -c 1500 "$OUT/game/out1.txt" 2> /dev/null | tr -s '\n' | tail -12
exit $rc
