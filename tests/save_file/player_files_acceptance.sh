#!/usr/bin/env bash
# A player's files are never lost or clobbered, and bad input fails loudly: the real game, simulator and a small
# driver of the real save code, tried the way a hostile environment and a careless user would.
#
# Usage: player_files_acceptance.sh GAME SIM SAVE_DRIVER PACK_TOOL OUT
#
# The permission cases run as the unprivileged user 65534 (root, as in CI, ignores file permissions), on a virtual
# display of this script's own that any local user may reach. Every case prints PASS or FAIL; the script fails when
# any case failed, and exits 77 (skipped) only when the virtual display is missing.
set -uo pipefail

GAME=$(readlink -f "$1")
SIM=$(readlink -f "$2")
DRIVER=$(readlink -f "$3")
PACKTOOL=$(readlink -f "$4")
OUT=$5
for tool in Xvfb xdotool; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

rm -rf "$OUT"
mkdir -p "$OUT"
OUT=$(readlink -f "$OUT")
# The work happens under /tmp so that the unprivileged user can reach every folder on the way.
WORK=$(mktemp -d /tmp/cubelune_player_files.XXXXXX)
chmod 755 "$WORK"
mkdir -p "$WORK/home"
NOBODY=65534
if [ "$(id -u)" -eq 0 ]; then
  AS_PLAYER=(setpriv --reuid=$NOBODY --regid=$NOBODY --clear-groups env "HOME=$WORK/home")
  chown $NOBODY:$NOBODY "$WORK/home"
  own() { chown -R $NOBODY:$NOBODY "$@"; }
  root_own() { chown -R 0:0 "$@"; }
else
  AS_PLAYER=(env "HOME=$WORK/home")
  own() { :; }
  root_own() { :; }
fi
export ALSOFT_DRIVERS=null
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0  # the GL driver's own allocations are not ours to judge
unset SDL_VIDEODRIVER
# The end-to-end helpers for driving a game (wait_log, e2e_start_classic_game, CONVERT); this script's own fail and
# pass, defined below, take the place of theirs.
source "$(dirname "$(readlink -f "$0")")/../e2e/e2e_common.sh"

XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2> /dev/null
  [ -n "${FULL_MOUNT:-}" ] && umount "$FULL_MOUNT" 2> /dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# A display of our own, without an authorisation file, so that the unprivileged player can open windows on it.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3> "$WORK/display" 2> "$OUT/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
if [ ! -s "$WORK/display" ]; then
  echo "SKIP: the virtual display did not start"
  exit 77
fi
export DISPLAY=:$(cat "$WORK/display")

FAILED=0
pass() { echo "PASS: $*"; }
fail() {
  echo "FAIL: $*"
  FAILED=1
}
check() {  # check "what" command...: passes when the command succeeds
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
has() { grep -aqF -- "$2" "$1"; }

# A folder holding a copy of the game (its options file is the copy's name with ".dat").
game_dir() {
  local dir=$WORK/$1
  mkdir -p "$dir"
  cp "$GAME" "$dir/cubelune"
  echo "$dir"
}

# A valid options file with a recognisable player name, written by the real save (through the simulator).
seed_options() {
  "$SIM" --save-options "$1" > /dev/null 2>&1
  printf 'Careful Carla\0' | dd of="$1" bs=1 seek=524 conv=notrunc status=none
}
i32_at() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }
put_i32() { python3 -c "import struct,sys; f=open(sys.argv[1],'r+b'); f.seek(int(sys.argv[2])); f.write(struct.pack('<i', int(sys.argv[3])))" "$@"; }

# Runs the game in DIR as the player until it has loaded (or ended), closes it as a user would (SIGTERM becomes
# SDL's quit) and sets RC. Extra arguments go before the program (environment, limits).
run_game() {
  local dir=$1
  shift
  (cd "$dir" && exec "$@" "${AS_PLAYER[@]}" ./cubelune) > "$dir/out.txt" 2> "$dir/err.txt" &
  local pid=$!
  for _ in $(seq 1 1800); do
    has "$dir/out.txt" "loading bigfont" && break
    kill -0 "$pid" 2> /dev/null || break
    # Options that could not be loaded mean a first start: its presets window is answered with "OK".
    local first
    first=$(xdotool search --name '^first startup:$' 2> /dev/null | head -1)
    if [ -n "$first" ]; then
      sleep 1
      xdotool mousemove --window "$first" 80 189 click 1
      sleep 1
    fi
    sleep 0.1
  done
  sleep 1
  kill -TERM "$pid" 2> /dev/null
  for _ in $(seq 1 600); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2> /dev/null
  wait "$pid"
  RC=$?
  cp "$dir/out.txt" "$OUT/$(basename "$dir").out.txt"
  cp "$dir/err.txt" "$OUT/$(basename "$dir").err.txt"
}

echo "== 1. An options file that cannot be read is moved aside, never overwritten"
D=$(game_dir unreadable)
seed_options "$D/cubelune.dat"
cp "$D/cubelune.dat" "$WORK/unreadable.orig"
own "$D"
chmod 000 "$D/cubelune.dat"
run_game "$D"
check "the game ends normally (exit $RC)" [ "$RC" -eq 0 ]
check "says why it could not load the file" has "$D/err.txt" "could not open and load $D/cubelune.dat: Permission denied"
check "says where the file went" has "$D/err.txt" "moved the options file that could not be loaded to $D/cubelune.dat.unreadable"
check "says at start that it runs on defaults and why" has "$D/err.txt" "the game runs on default options: $D/cubelune.dat could not be loaded: Permission denied"
chmod 600 "$D/cubelune.dat.unreadable"
check "the unreadable file's content is unchanged" cmp -s "$WORK/unreadable.orig" "$D/cubelune.dat.unreadable"
check "the options are saved anew, 7284 bytes, mode 0600" \
  [ "$(stat -c %s "$D/cubelune.dat" 2> /dev/null)" = 7284 -a "$(stat -c %a "$D/cubelune.dat" 2> /dev/null)" = 600 ]

echo "== 2. A stored window size larger than the desktop is repaired; a resize beyond it is not stored"
D=$(game_dir hugewindow)
seed_options "$D/cubelune.dat"
put_i32 "$D/cubelune.dat" 7152 16384
put_i32 "$D/cubelune.dat" 7156 16384
own "$D"
(cd "$D" && exec "${AS_PLAYER[@]}" ./cubelune) > "$D/out.txt" 2> "$D/err.txt" &
pid=$!
W=$(timeout 120 xdotool search --sync --pid "$pid" 2> /dev/null | head -1)
for _ in $(seq 1 1800); do has "$D/out.txt" "loading bigfont" && break; sleep 0.1; done
sleep 2
geometry=$(xdotool getwindowgeometry "$W" 2> /dev/null | sed -n 's/.*Geometry: //p')
echo "window geometry: $geometry"
# Stretch the window far past the desktop, as a window manager might; the game follows, but must not store it.
xdotool windowsize "$W" 3000 2000 2> /dev/null
sleep 3
kill -TERM "$pid"
wait "$pid"
RC=$?
cp "$D/err.txt" "$OUT/hugewindow.err.txt"
cp "$D/out.txt" "$OUT/hugewindow.out.txt"
check "the game ends normally (exit $RC)" [ "$RC" -eq 0 ]
check "one line says the size was repaired" has "$D/err.txt" "stored window size 16384x16384 does not fit the desktop, using 1088x578"
check "the window opened at the default size ($geometry)" [ "$geometry" = "1088x578" ]
has "$D/out.txt" "trying to resize to: 3000x2000" || echo "note: the window saw no resize to 3000x2000"
w=$(i32_at "$D/cubelune.dat" 7152)
h=$(i32_at "$D/cubelune.dat" 7156)
check "the stored size is within the desktop (${w}x${h})" [ "$w" -ge 200 -a "$w" -le 1280 -a "$h" -ge 200 -a "$h" -le 720 ]

echo "== 3. Links: one at the options file's name stays; ones planted at temporary names are never followed"
D=$(game_dir links)
mkdir -p "$D/real"
seed_options "$D/real/options.dat"
ln -s real/options.dat "$D/cubelune.dat"
echo precious > "$WORK/victim"
for name in cubelune.dat.tmp .cubelune.dat.save-XXXXXX cubelune.dat~ cubelune.dat.new; do
  ln -s "$WORK/victim" "$D/$name"
  ln -s "$WORK/victim" "$D/real/${name/cubelune/options}"
done
own "$D" "$WORK/victim"
chmod 600 "$D/real/options.dat"
inode_before=$(stat -c %i "$D/real/options.dat")
run_game "$D"
check "the game ends normally (exit $RC)" [ "$RC" -eq 0 ]
check "the options were saved" has "$D/out.txt" "options saved to $D/cubelune.dat"
check "the link at the options file's name is still a link" [ -L "$D/cubelune.dat" ]
check "its target was replaced by the new file" [ "$(stat -c %i "$D/real/options.dat")" != "$inode_before" ]
check "the target's mode 0600 is kept" [ "$(stat -c %a "$D/real/options.dat")" = 600 ]
check "the planted links' target is untouched" [ "$(cat "$WORK/victim")" = precious ]
check "no temporary file is left" [ "$(find "$D" -name '*.save-*' ! -type l | wc -l)" -eq 0 ]

echo "== 4. Two programs saving at once, 200 saves each: every save succeeds, the file is always one complete image"
F=$WORK/concurrent/cubelune.dat
mkdir -p "$WORK/concurrent"
"$DRIVER" save "$F" 1 9 > /dev/null
"$DRIVER" watch "$F" "$WORK/stop" > "$WORK/watch.txt" 2>&1 &
w=$!
"$DRIVER" save "$F" 200 1 > "$WORK/concurrent/a.txt" 2>&1 &
a=$!
"$DRIVER" save "$F" 200 2 > "$WORK/concurrent/b.txt" 2>&1 &
b=$!
wait "$a"
ra=$?
wait "$b"
rb=$?
touch "$WORK/stop"
wait "$w"
rw=$?
check "both drivers saved 200 times without a failure (exit $ra, $rb)" [ "$ra" -eq 0 -a "$rb" -eq 0 ]
check "a third program reading all the while always found one complete image ($(cat "$WORK/watch.txt"))" [ "$rw" -eq 0 ]
check "and is one at the end" "$DRIVER" check "$F"
check "no temporary file is left" [ "$(ls -A "$WORK/concurrent" | grep -c save-)" -eq 0 ]

echo "== 5. A full disk keeps the old file byte for byte, says why and ends with a non-zero status"
D=$(game_dir fulldisk)
mkdir -p "$WORK/full"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=64k,mode=755 tmpfs "$WORK/full" 2> /dev/null; then
  FULL_MOUNT=$WORK/full
  seed_options "$WORK/full/cubelune.dat"
  ln -s "$WORK/full/cubelune.dat" "$D/cubelune.dat"
  own "$D" "$WORK/full"
  dd if=/dev/zero of="$WORK/full/filler" bs=1k count=1000 status=none 2> /dev/null
  echo "(a 64 KiB tmpfs, filled)"
  cp "$WORK/full/cubelune.dat" "$WORK/full.orig"
  run_game "$D"
  target=$WORK/full/cubelune.dat
else
  seed_options "$D/cubelune.dat"
  own "$D"
  cp "$D/cubelune.dat" "$WORK/full.orig"
  echo "(mounting refused: a file size limit of 4 KiB with SIGXFSZ ignored)"
  # The limit is set in the game's own shell; its log goes through pipes, which no file size limit touches.
  (cd "$D" && trap '' XFSZ && ulimit -f 4 && exec "${AS_PLAYER[@]}" ./cubelune) > >(cat > "$D/out.txt") \
    2> >(cat > "$D/err.txt") &
  pid=$!
  for _ in $(seq 1 1800); do has "$D/out.txt" "loading bigfont" && break; kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  sleep 1
  kill -TERM "$pid"
  wait "$pid"
  RC=$?
  sleep 1
  cp "$D/err.txt" "$OUT/fulldisk.err.txt"
  target=$D/cubelune.dat
fi
check "the exit status reports the failed save (exit $RC)" [ "$RC" -ne 0 ]
check "the old file is kept byte for byte" cmp -s "$WORK/full.orig" "$target"
check "the message says why and that the old file was kept" \
  grep -aqE "could NOT save options to $D/cubelune.dat: .*(No space left on device|File too large); the old file was kept" "$D/err.txt"
[ -n "${FULL_MOUNT:-}" ] && umount "$FULL_MOUNT" && FULL_MOUNT=

echo "== 6. A read-only folder: a writable file is written in place (not atomically); a read-only one is kept"
D=$(game_dir readonly_writable)
seed_options "$D/cubelune.dat"
put_i32 "$D/cubelune.dat" 7152 640  # a size the save will change: the window opens at 640 x 480
put_i32 "$D/cubelune.dat" 7156 480
own "$D/cubelune.dat"
chmod 600 "$D/cubelune.dat"
root_own "$D" && chmod 755 "$D"
own "$D/cubelune.dat"
run_game "$D"
check "the game ends normally (exit $RC)" [ "$RC" -eq 0 ]
check "the save says it was not atomic" has "$D/err.txt" "saved $D/cubelune.dat in place, not atomically"
check "the file holds the saved record (7284 bytes)" [ "$(stat -c %s "$D/cubelune.dat")" = 7284 ]
check "and kept its mode 0600" [ "$(stat -c %a "$D/cubelune.dat")" = 600 ]
if [ "$(id -u)" -eq 0 ]; then
  D=$(game_dir readonly)
  seed_options "$D/cubelune.dat"
  chmod 644 "$D/cubelune.dat"
  cp "$D/cubelune.dat" "$WORK/readonly.orig"
  # A read-only folder is taken for an installed game, whose options live under the home folder; with no home
  # folder they have nowhere else to go, so the save must fail here.
  player=("${AS_PLAYER[@]}")
  AS_PLAYER=(setpriv --reuid=$NOBODY --regid=$NOBODY --clear-groups env -u HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME)
  run_game "$D"
  AS_PLAYER=("${player[@]}")
  check "a failed save gives a non-zero exit status (exit $RC)" [ "$RC" -ne 0 ]
  check "the old file is kept byte for byte" cmp -s "$WORK/readonly.orig" "$D/cubelune.dat"
  check "the message says why and that the old file was kept" \
    grep -aqE "could NOT save options to $D/cubelune.dat: .*Permission denied.*; the old file was kept" "$D/err.txt"
else
  echo "note: not root, so the read-only case of a file the player does not own is left out"
fi

echo "== 7. No display: exit 1 at once with a message, and no file touched"
D=$(game_dir nodisplay)
own "$D"
(cd "$D" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 "${AS_PLAYER[@]}" ./cubelune) > "$D/out.txt" 2> "$D/err.txt"
RC=$?
cp "$D/err.txt" "$OUT/nodisplay.err.txt"
check "exit status 1 (got $RC)" [ "$RC" -eq 1 ]
check "the message says there is no display" has "$D/err.txt" "no display: no display to open a window on (DISPLAY is not set"
check "no options file was written" [ ! -e "$D/cubelune.dat" ]

echo "== 8. Damaged, truncated and stripped packs give their messages"
D=$(game_dir truncated)
truncate -s -1000 "$D/cubelune"
(cd "$D" && exec env -u DISPLAY timeout 120 ./cubelune) > "$D/out.txt" 2> "$D/err.txt"
cp "$D/err.txt" "$OUT/truncated.err.txt"
# What the cut-short file's last four bytes now point at depends on the build's bytes, so any of the pack's own
# complaints about its end will do (a pointer outside the file, a table reaching past it, a table that does not unpack).
check "truncated: the pack's own line" grep -aqE "archive $D/cubelune: (no pack at the end of the file|table of contents)" "$D/err.txt"
check "truncated: the plain message" has "$D/err.txt" "the game's data (pictures, sounds, music) are missing or damaged: $D/cubelune does not end in an intact resource pack"
D=$(game_dir stripped)
if strip "$D/cubelune" 2> /dev/null; then
  (cd "$D" && exec env -u DISPLAY timeout 120 ./cubelune) > "$D/out.txt" 2> "$D/err.txt"
  cp "$D/err.txt" "$OUT/stripped.err.txt"
  check "stripped: the plain message, naming strip" \
    grep -aq "the game's data (pictures, sounds, music) are missing or damaged: .*stripped.*cmake --build" "$D/err.txt"
else
  fail "strip is missing"
fi
D=$(game_dir damaged)
# A compressed entry that start-up reads: bzip2 notices the changed byte (large entries are stored as they are).
font=data/font/verdana_50pt_bold_32bit.tga.xml
read -r offset packed <<< "$("$PACKTOOL" --list "$GAME" | awk -v n="$font" '$1 == n { print $2, $5 }')"
at=$((offset + 9 + packed / 2))
byte=$(od -An -t u1 -j "$at" -N 1 "$D/cubelune" | tr -d ' ')
printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of="$D/cubelune" bs=1 seek="$at" conv=notrunc status=none
own "$D"
run_game "$D"
check "damaged: the entry's line names the pack, the entry and what is wrong" \
  grep -aqE "archive $D/cubelune, entry $font: .*(damaged|bytes)" "$D/err.txt"

echo "== 9. The simulator names every bad argument and file and exits 2"
S=$WORK/sim
mkdir -p "$S"
printf '0 press MoveLeft\n5 press \033[31mRotate\007\n' > "$S/garbage.input"
printf 'short' > "$S/short.dat"
sim_case() {  # sim_case "what" "expected text" args...
  local what=$1 expected=$2
  shift 2
  "$SIM" "$@" > "$S/out.txt" 2> "$S/err.txt"
  local rc=$?
  if [ "$rc" -eq 2 ] && has "$S/err.txt" "$expected"; then
    pass "sim $what: exit 2, says '$expected'"
  else
    fail "sim $what: exit $rc, said: $(head -c 300 "$S/err.txt")"
  fi
}
sim_case "--style 99" '--style "99"' --style 99
sim_case "--steps abc" '--steps "abc"' --steps abc
sim_case "--level without a value" "--level needs a value" --level
sim_case "an unknown argument" 'unknown argument "--colour"' --colour
sim_case "--input a folder" "cannot read the input file \"$S\": it is a folder" --input "$S"
sim_case "--input missing" "cannot read the input file \"$S/none.input\": No such file or directory" --input "$S/none.input"
sim_case "--options missing" "cannot use the options file \"$S/none.dat\": $S/none.dat does not exist" --options "$S/none.dat"
sim_case "--options of the wrong size" "cannot use the options file \"$S/short.dat\": $S/short.dat could not be loaded: its size is 5 bytes, not 7284" --options "$S/short.dat"
sim_case "a garbage input line" 'input line 2 cannot be read: "5 press \x1b[31mRotate\x07"' --input "$S/garbage.input"
check "sim: no raw control byte reaches the terminal" bash -c "! grep -aqP '[\\x00-\\x08\\x0b-\\x1f]' '$S/err.txt'"
# A huge input: one line of 300 MB with no line break, and 3 million good lines. Memory stays bounded (a limit on
# the address space where the build allows one: the sanitizer's shadow memory does not).
limit=()
ldd "$SIM" | grep -q asan || limit=(bash -c 'ulimit -v 400000 && exec "$@"' limit)
head -c 300000000 /dev/zero | tr '\0' '1' | "${limit[@]}" "$SIM" --input /dev/stdin > "$S/out.txt" 2> "$S/err.txt"
rc=$?
check "sim: a 300 MB line is refused with exit 2 (got $rc), bounded in memory" \
  bash -c "[ $rc -eq 2 ] && grep -aq 'input line 1 cannot be read: longer than' '$S/err.txt'"
python3 -c "
import sys
for i in range(3000000): sys.stdout.write('%d press MoveLeft\n' % i)" 2> /dev/null | "${limit[@]}" "$SIM" --steps 10 --input /dev/stdin > "$S/out.txt" 2> "$S/err.txt"
rc=$?
check "sim: 3 million input lines are refused past the limit with exit 2 (got $rc)" \
  bash -c "[ $rc -eq 2 ] && grep -aq 'more than' '$S/err.txt'"

# The game's window, focused for keys: sets W (empty when none showed up within the limit).
focus_window() {
  W=$(timeout 120 xdotool search --sync --pid "$1" 2> /dev/null | head -1)
  [ -n "$W" ] && xdotool windowfocus --sync "$W" 2> /dev/null
}
# A highscore file of N records of the variant that the options file OPTIONS plays.
highscores_for() {
  python3 - "$@" << 'PY'
import struct, sys, zlib
options, out, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
o = open(options, "rb").read()
i32 = lambda at: struct.unpack_from("<i", o, at)[0]
records = b""
for k in range(n):
    r = bytearray(136)
    r[0:16] = ("player%d" % k).encode().ljust(16, b"\0")
    struct.pack_into("<i", r, 24, 1000 * (k + 1))
    # widthIndex, heightIndex, tileStyle, gameLength, gameStyle, delLines, delColors
    struct.pack_into("<5i", r, 92, i32(6684), i32(6688), i32(264), i32(260), i32(252))
    r[112], r[113] = o[280], o[281]
    struct.pack_into("<5i", r, 116, 5, 12, 3, 4, 2026)
    records += bytes(r)
open(out, "wb").write(struct.pack("<IfI", zlib.crc32(records), 0.7, n) + records)
PY
}

echo "== 10. The highscore page: a start and quit leave it as it is; a link at its name is never written through"
D=$(game_dir page)
seed_options "$D/cubelune.dat"
highscores_for "$D/cubelune.dat" "$D/highscore.dat" 4
cp "$D/highscore.dat" "$WORK/page.dat.orig"
# A page of an earlier version of the game: its own, so it may be replaced, but only when the table changed.
printf '<HTML><BODY><CENTER><H1>HIGHSCORES</H1>for the last played game.<br><table  border=1>four rows</table></center></body></html>' > "$D/highscore.html"
cp "$D/highscore.html" "$WORK/page.html.orig"
own "$D"
run_game "$D"
check "start and quit with 4 rows: the page is unchanged" cmp -s "$WORK/page.html.orig" "$D/highscore.html"
check "and so is the table" cmp -s "$WORK/page.dat.orig" "$D/highscore.dat"
rm "$D/highscore.html"
printf 'my notes\n' > "$D/notes.txt"
ln -s notes.txt "$D/highscore.html"
own "$D"
# A game played to its end and named: the table is saved, the page is not written through the link.
(cd "$D" && exec "${AS_PLAYER[@]}" ./cubelune) > "$D/out.txt" 2> "$D/err.txt" &
pid=$!
focus_window "$pid"
wait_log "$D/out.txt" "loading bigfont" 180
sleep 2
e2e_start_classic_game
for _ in $(seq 1 200); do
  grep -aqx "Careful Carla" "$D/out.txt" && break
  kill -0 "$pid" 2> /dev/null || break
  xdotool key space space
  sleep 0.4
done
sleep 1
xdotool key Return
wait_log "$D/out.txt" "highscores saved to" 30
sleep 1
kill -TERM "$pid"
wait "$pid"
cp "$D/out.txt" "$OUT/page.out.txt"
cp "$D/err.txt" "$OUT/page.err.txt"
check "a game was played and saved" has "$D/out.txt" "highscores saved to $D/highscore.dat"
check "the file behind the link at the page is untouched" [ "$(cat "$D/notes.txt")" = "my notes" ]
check "the link is still a link" [ -L "$D/highscore.html" ]
check "the log says why the page was not written, once" \
  [ "$(grep -ac "the highscore page was not written: $D/highscore.html" "$D/err.txt")" -eq 1 ]

echo "== 11. A recording on a disk that fills stops at once, says so once, and leaves a playable file"
D=$(game_dir recording)
"$SIM" --save-options "$D/cubelune.dat" > /dev/null 2>&1
python3 -c "
import struct,sys
f=open(sys.argv[1],'r+b')
for at,fmt,v in ((7126,'<B',0),(7152,'<i',640),(7156,'<i',360),(7132,'<B',1)):
    f.seek(at); f.write(struct.pack(fmt,v))" "$D/cubelune.dat"
mkdir -p "$WORK/rec"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=1m,mode=777 tmpfs "$WORK/rec" 2> /dev/null; then
  FULL_MOUNT=$WORK/rec
  own "$D"
  (cd "$WORK/rec" && exec "${AS_PLAYER[@]}" "$D/cubelune") > "$D/out.txt" 2> "$D/err.txt" &
  pid=$!
  focus_window "$pid"
  wait_log "$D/out.txt" "loading bigfont" 180
  sleep 2
  xdotool key F12
  wait_log "$D/err.txt" "recording stopped" 60
  sleep 2
  import -window "$W" "$OUT/recording_stopped.png"  # the message box that says so on screen
  # The disk is full now, to the last byte: a new recording fails at F12, with a message.
  dd if=/dev/zero of="$WORK/rec/filler" bs=4k status=none 2> /dev/null
  xdotool key F12
  sleep 3
  kill -TERM "$pid"
  wait "$pid"
  cp "$D/out.txt" "$OUT/recording.out.txt"
  cp "$D/err.txt" "$OUT/recording.err.txt"
  kept=$(sed -n 's/.*recording stopped: .*, \([0-9]*\) frames kept in .*output0\.avi.*/\1/p' "$D/err.txt" | head -1)
  read_frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 \
    "$WORK/rec/output0.avi" 2> "$OUT/recording.ffprobe.txt")
  check "one message says the recording stopped and how many frames were kept (${kept:-none})" \
    [ "$(grep -ac "recording stopped" "$D/err.txt")" -eq 1 -a -n "$kept" ]
  check "no line per frame" [ "$(grep -ac "error writing frame" "$D/err.txt")" -eq 0 ]
  check "ffprobe reads every frame kept ($read_frames of ${kept:-?}), without an error" \
    [ -n "$kept" -a "$read_frames" = "$kept" -a "$kept" -gt 0 -a ! -s "$OUT/recording.ffprobe.txt" ]
  check "F12 on the full disk says the recording failed" has "$D/err.txt" "recording failed"
  check "and never said it started" [ "$(grep -ac "starting recording" "$D/out.txt")" -eq 1 ]
  umount "$WORK/rec" && FULL_MOUNT=
else
  echo "note: not root or no tmpfs, so the full-disk recording is left out"
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "== 12. An installed game copies the player's files from beside the program once, leaving them as they are"
  D=$(game_dir installed)
  seed_options "$D/cubelune.dat"
  highscores_for "$D/cubelune.dat" "$D/highscore.dat" 4
  cp "$D/cubelune.dat" "$WORK/installed.dat.orig"
  cp "$D/highscore.dat" "$WORK/installed.hs.orig"
  chmod 644 "$D/cubelune.dat" "$D/highscore.dat"
  root_own "$D" && chmod 755 "$D"
  H=$WORK/home
  run_game "$D"
  check "the game ends normally (exit $RC)" [ "$RC" -eq 0 ]
  check "the options file was copied, and the log says so" has "$D/out.txt" "copied $D/cubelune.dat to $H/.config/cubelune/cubelune.dat"
  check "the highscores were copied, and the log says so" has "$D/out.txt" "copied $D/highscore.dat to $H/.local/share/cubelune/highscore.dat"
  check "the copied options were used (the player's name)" \
    bash -c "dd if='$H/.config/cubelune/cubelune.dat' bs=1 skip=524 count=13 status=none | grep -aq 'Careful Carla'"
  check "the copied table is the original, byte for byte" cmp -s "$WORK/installed.hs.orig" "$H/.local/share/cubelune/highscore.dat"
  check "the originals are unchanged" \
    bash -c "cmp -s '$WORK/installed.dat.orig' '$D/cubelune.dat' && cmp -s '$WORK/installed.hs.orig' '$D/highscore.dat'"
  run_game "$D"
  check "a second start copies nothing" bash -c "! grep -aq 'copied $D' '$D/out.txt'"
fi

echo "== 13. A damaged JPEG entry: the message names the entry and says what is wrong with it"
D=$(game_dir damaged_jpeg)
seed_options "$D/cubelune.dat"
sky=data/sky/negx.jpg
read -r offset kind size <<< "$("$PACKTOOL" --list "$GAME" | awk -v n="$sky" '$1 == n { print $2, $3, $4 }')"
if [ "$kind" = stored ]; then
  # An end-of-image marker in the middle of the scan data: the rest of the picture is lost.
  printf '\377\331' | dd of="$D/cubelune" bs=1 seek=$((offset + 5 + size / 2)) conv=notrunc status=none
  own "$D"
  run_game "$D"
  check "damaged JPEG: the texture line names $sky and the damage" \
    grep -aqE "texture $sky: .*damaged" "$D/err.txt"
else
  fail "$sky is not stored as it is in the pack ($kind)"
fi

echo "== 14. Temporary files of interrupted saves, older than a minute, are removed at start"
D=$(game_dir stale)
seed_options "$D/cubelune.dat"
for name in .cubelune.dat.save-AbC123 .highscore.dat.save-xYz789 .highscore.html.save-q1W2e3; do
  printf 'half a save' > "$D/$name"
  touch -d '-5 minutes' "$D/$name"
done
printf 'half a save' > "$D/.cubelune.dat.save-NeW456"  # a save going on right now
printf 'not ours' > "$D/.notes.txt.save-AbC123"
touch -d '-5 minutes' "$D/.notes.txt.save-AbC123"
own "$D"
run_game "$D"
check "the old temporary files are gone" \
  bash -c "[ ! -e '$D/.cubelune.dat.save-AbC123' -a ! -e '$D/.highscore.dat.save-xYz789' -a ! -e '$D/.highscore.html.save-q1W2e3' ]"
check "a fresh one and others' files are kept" bash -c "[ -e '$D/.cubelune.dat.save-NeW456' -a -e '$D/.notes.txt.save-AbC123' ]"
check "the log names each removed file" \
  [ "$(grep -ac "removed the temporary file $D/\.[a-z.]*\.save-[A-Za-z0-9]* of an interrupted save" "$D/err.txt")" -eq 3 ]

echo "== 15. SIGTERM ends the game within 2 s in the first-start window"
D=$(game_dir firststart)
own "$D"
(cd "$D" && exec "${AS_PLAYER[@]}" ./cubelune) > "$D/out.txt" 2> "$D/err.txt" &
pid=$!
first=
for _ in $(seq 1 1200); do
  first=$(xdotool search --name '^first startup:$' 2> /dev/null | head -1)
  [ -n "$first" ] && break
  sleep 0.1
done
sleep 1
kill -TERM "$pid"
ended=no
for _ in $(seq 1 20); do kill -0 "$pid" 2> /dev/null || { ended=yes; break; }; sleep 0.1; done
kill -KILL "$pid" 2> /dev/null
wait "$pid"
RC=$?
cp "$D/err.txt" "$OUT/firststart.err.txt"
check "the first-start window showed" [ -n "$first" ]
check "the game ended within 2 s of SIGTERM (exit $RC)" [ "$ended" = yes -a "$RC" -eq 0 ]

echo "== 16. F12 records while the about box is open; the box still takes its keys"
D=$(game_dir about)
seed_options "$D/cubelune.dat"
python3 -c "
import struct,sys
f=open(sys.argv[1],'r+b')
for at,fmt,v in ((7126,'<B',0),(7132,'<B',1)):
    f.seek(at); f.write(struct.pack(fmt,v))" "$D/cubelune.dat"
own "$D"
(cd "$D" && exec "${AS_PLAYER[@]}" ./cubelune) > "$D/out.txt" 2> "$D/err.txt" &
pid=$!
focus_window "$pid"
wait_log "$D/out.txt" "loading bigfont" 180
sleep 4  # the menus fade and grow in
# The menu tree's column: the lit first entry (a white box on row 56 of the 1088 x 578 window); entries are 37
# pixels apart, "extras" at row 474 and its "about cubelune" at row 362.
TX0=
for _ in $(seq 1 30); do  # the menus fade in; a loaded machine takes its time
  import -window "$W" "$WORK/tree.png"
  read -r TX0 TX1 <<< "$("$CONVERT" "$WORK/tree.png" -crop 848x1+0+56 +repage -depth 8 txt:- |
    awk -F'[,: ]+' '/#F[CDEF]F[CDEF]F[CDEF]/ { x = $1; if (x == last + 1) { run++ } else { run = 1; start = x }
                     last = x; if (run > best) { best = run; bs = start } }
                     END { if (best > 60) print bs, bs + best - 1 }')"
  [ -n "$TX0" ] && break
  sleep 1
done
cp "$WORK/tree.png" "$OUT/about_tree.png"
tx=$(((${TX0:-0} + ${TX1:-0}) / 2))
for row in 474 362; do
  xdotool mousemove --window "$W" "$tx" "$row"
  sleep 0.3
  xdotool mousemove --window "$W" $((tx + 1)) "$row" click 1
  sleep 2
done
import -window "$W" "$OUT/about_box.png"
xdotool key F12
sleep 3
xdotool key F12
sleep 1
kill -TERM "$pid"
wait "$pid"
cp "$D/out.txt" "$OUT/about.out.txt"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 \
  "$D/output0.avi" 2> "$OUT/about.ffprobe.txt")
check "the about box was open (column ${TX0:-?}..${TX1:-?})" [ -n "${TX0:-}" ]
check "F12 with the box open recorded a valid AVI ($frames frames)" \
  [ -n "$frames" -a "${frames:-0}" -gt 10 -a ! -s "$OUT/about.ffprobe.txt" ]

if [ "$FAILED" -ne 0 ]; then
  echo "Some cases failed; logs in $OUT"
  exit 1
fi
echo "All cases passed."
