#!/usr/bin/env bash
# End-to-end: the game against the project's own score server (cubelune-server on 127.0.0.1, SQLite), under Xvfb.
#   A Classic game played to its end, named, "yes" to the upload question: the server stores the row and its home
#   page lists it; "yes" to the question after the upload, and later the menu's "visit homepage", hand the home
#   page's URL to the browser opener (a stub xdg-open first on the PATH records it; there is no browser here), and
#   that URL lists the row. The upload carried the game's replay and the server verified it: the row links its
#   replay, which cubelune-sim plays to the row's score; the same upload with the score raised (the check value
#   computed for it) is refused with the server's reason.
# Usage: e2e_score_server.sh <path to cubelune> <path to cubelune-sim> <path to cubelune-server> <output folder>
# Exits 77 (skipped) only when the virtual display or a driving tool is missing.
set -uo pipefail

GAME=$1
SIM=$2
SERVER_BIN=$3
OUT=$4
source "$(dirname "$0")/e2e_common.sh"
e2e_require xvfb-run xdotool import tesseract python3
e2e_game_folder "$GAME" "$OUT"
export no_proxy='*' NO_PROXY='*'

e2e_seed_options "$SIM" "$OUT"

# The browser opener: records the address it was asked to open.
mkdir -p "$OUT/bin"
cat > "$OUT/bin/xdg-open" <<STUB
#!/bin/sh
echo "\$1" >> "$OUT/opened.txt"
STUB
chmod +x "$OUT/bin/xdg-open"
export PATH="$OUT/bin:$PATH"

cat > "$OUT/drive.sh" <<'DRIVE'
source "$E2E_COMMON"
set -uo pipefail
OUT=$1
CONVERT=$2
SERVER_BIN=$3
SIM=$4
POST_SCORE=$5
cd "$OUT/game"
pid=0
server=0
fail() {
  echo "FAIL: $*"
  [ "$pid" -gt 0 ] && kill -TERM "$pid" 2> /dev/null
  [ "$server" -gt 0 ] && kill -TERM "$server" 2> /dev/null
  exit 1
}
# The page at $1 into $2; its status on standard output.
get_page() {
  python3 - "$1" "$2" <<'PY'
import sys, urllib.request
with urllib.request.urlopen(sys.argv[1], timeout=30) as r:
    open(sys.argv[2], "wb").write(r.read())
    print(r.status)
PY
}
wait_server_log() {
  for _ in $(seq 1 $(( $2 * 10 ))); do
    grep -aq -- "$1" "$OUT/server.log" && return 0
    sleep 0.1
  done
  return 1
}

# The check value's constants, the same for the game and the server (and the forger below).
export CUBELUNE_MC_MULTIPLIER=48271 CUBELUNE_MC_KEY=2654435761
# The server, on a free port of 127.0.0.1.
"$SERVER_BIN" --listen 127.0.0.1:0 --db "$OUT/scores.sqlite" > "$OUT/server.log" 2>&1 &
server=$!
for _ in $(seq 1 300); do
  port=$(grep -ao 'listening on 127.0.0.1:[0-9]*' "$OUT/server.log" | head -1 | cut -d: -f2)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the score server did not start"
export CUBELUNE_SERVER_URL="http://127.0.0.1:$port"
HOME_URL="$CUBELUNE_SERVER_URL/games/cubelune/"

./cubelune > out.txt 2> err.txt &
pid=$!
W=$(timeout 60 xdotool search --sync --pid "$pid" | head -1)
[ -n "$W" ] || fail "no window"
wait_log out.txt "loading bigfont" 60 || fail "the game did not load"
sleep 2
xdotool windowfocus --sync "$W" 2> /dev/null || true

# A Classic game to its end: every piece hard dropped where it comes.
e2e_start_classic_game
for _ in $(seq 1 150); do
  grep -qx "Tester" out.txt && break
  kill -0 "$pid" 2> /dev/null || fail "the game ended"
  xdotool key space space
  sleep 0.4
done
grep -qx "Tester" out.txt || fail "the game did not end"
sleep 1
xdotool key --delay 150 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace \
  BackSpace BackSpace BackSpace
sleep 0.5
xdotool key --delay 150 Z e d
sleep 1
xdotool key Return
wait_log out.txt "highscores saved to" 30 || fail "no highscores saved after Return"
# "upload your highscore?": yes (Return confirms the box's first button).
sleep 1.5
shot upload_question
xdotool key Return
wait_server_log "POST /games/cubelune/savescore_072.php 200" 30 || fail "the server stored no upload"
wait_log out.txt "score upload result:0" 30 || fail "the game did not see its upload succeed"
# "Load cubelune homepage to see your highscore online?": yes.
sleep 1.5
shot uploaded_question
xdotool key Return
for _ in $(seq 1 100); do [ -s "$OUT/opened.txt" ] && break; sleep 0.1; done
[ "$(head -1 "$OUT/opened.txt" 2> /dev/null)" = "$HOME_URL" ] || fail "the browser was not asked for $HOME_URL"

# The row as the game has it in highscore.dat.
score=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(); print(struct.unpack("<i", d[36:40])[0])' \
        highscore.dat)
[ "$(get_page "$HOME_URL" "$OUT/home.html")" = 200 ] || fail "no home page"
python3 - "$OUT/home.html" "$score" <<'PY' || fail "the home page does not list Zed with $score points"
import re, sys
page = open(sys.argv[1]).read()
m = re.search(r"<td>Zed <a href=\"(replay/[0-9]+\.clrp)\">replay</a></td>\s*<td align=\"right\">%s</td>" % sys.argv[2],
              page)
assert m, page[:2000]
open(sys.argv[1] + ".link", "w").write(m.group(1))
PY
# The row's replay as the server keeps it plays to the row's score.
[ "$(get_page "$HOME_URL$(cat "$OUT/home.html.link")" "$OUT/served.clrp")" = 200 ] || fail "the replay link is not served"
"$SIM" --replay "$OUT/served.clrp" > "$OUT/served_sim.txt" 2>&1 || fail "the served replay does not play"
grep -q "replay: score $score," "$OUT/served_sim.txt" || fail "the served replay does not end at $score: $(cat "$OUT/served_sim.txt")"
# A forged upload: the same row and replay with the score raised and the check value computed for it.
forged=$(python3 "$POST_SCORE" "$CUBELUNE_SERVER_URL/games/cubelune/savescore_072.php" highscore.dat "$OUT/served.clrp" \
         "$CUBELUNE_MC_MULTIPLIER" "$CUBELUNE_MC_KEY" 70)
echo "forged upload: $forged"
[ "${forged%% *}" = 422 ] && echo "$forged" | grep -q "the replay ends at score $score; the form says $((score + 70))" ||
  fail "the forged upload was not refused with its reason: $forged"

# The menu's "visit homepage" (extras): the same address once more.
sleep 1
find_tree
click_entry extras 474
sleep 2
click_entry "visit homepage" 288
for _ in $(seq 1 100); do [ "$(wc -l < "$OUT/opened.txt")" -ge 2 ] && break; sleep 0.1; done
[ "$(sed -n 2p "$OUT/opened.txt")" = "$HOME_URL" ] || fail "visit homepage did not open $HOME_URL"
get_page "$(sed -n 2p "$OUT/opened.txt")" "$OUT/visited.html" > /dev/null
grep -q "<td>Zed " "$OUT/visited.html" || fail "the visited page does not list Zed"

kill -TERM "$pid"
wait "$pid" || fail "the game's exit code was $?"
pid=0
kill -TERM "$server"
wait "$server" || fail "the server's exit code was $?"
server=0
echo "PASS: Zed's game ($score points) uploaded with its replay, verified by the score server, listed on its home" \
     "page with its replay (which plays to $score), a forged upload refused, and the home page" \
     "handed to the browser opener by the question after the upload and by visit homepage"
DRIVE

e2e_xvfb bash "$OUT/drive.sh" "$OUT" "$CONVERT" "$SERVER_BIN" "$SIM" "$(cd "$(dirname "$0")" && pwd)/post_score.py"
rc=$?
if [ $rc -ne 0 ]; then
  echo "--- game output (tail)"; tail -c 1500 "$OUT/game/out.txt" 2> /dev/null | grep -v '^s = ' | tail -15
  echo "--- game errors (tail)"; tail -c 800 "$OUT/game/err.txt" 2> /dev/null
  echo "--- server log (tail)"; tail -15 "$OUT/server.log" 2> /dev/null
fi
exit $rc
