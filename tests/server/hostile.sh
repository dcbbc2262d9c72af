#!/usr/bin/env bash
# The score server as it faces the internet, on SQLite: 500 slow clients and 8 sending a million header lines while
# a real client uploads and reads pages (each answered, 99th percentile below 1 s, the server's peak resident
# memory below 128 MB, then SIGTERM ends it within 5 s with 0); chunked, length-less and oversized bodies (411 or
# 413, peak memory below 64 MB); the connections per address; the log-injection request (one escaped line); a full
# disk (a small tmpfs, as root: /healthz 503 while uploads cannot be stored, 200 again when they can).
# Usage: hostile.sh SERVER LOAD
set -euo pipefail
server_bin=$1 load_bin=$2
here=$(cd "$(dirname "$0")" && pwd)
clients="python3 $here/hostile_clients.py"
work=$(mktemp -d /tmp/cubelune-hostile.XXXXXX)
server_pid="" mounted="" flood_pid=""
cleanup() {
  [ -n "$flood_pid" ] && kill "$flood_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill -9 "$server_pid" 2>/dev/null || true
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(cd "$(dirname "$0")" && pwd)/server_script.sh"
peak_kb() { grep VmHWM "/proc/$server_pid/status" | tr -s ' ' | cut -d' ' -f2; }
field() { grep -ao "^$1 .*" "$2" | grep -o "$3=[0-9.]*" | cut -d= -f2; }  # kind, report, key
# SIGTERM: the server ends within 5 s with 0; prints the milliseconds it took.
term_within_5s() {
  local t0; t0=$(date +%s%N)
  kill -TERM "$server_pid"
  for _ in $(seq 1 100); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$server_pid" 2>/dev/null && fail "$1: still running 5 s after SIGTERM"
  wait "$server_pid" || fail "$1: exit status $? after SIGTERM"
  server_pid=""
  echo "$1: ended $(( ($(date +%s%N) - t0) / 1000000 )) ms after SIGTERM"
}

# 1. 500 slow clients and 8 header floods; a real client's uploads and pages are answered.
start_server "$work/flood.sqlite"
$clients flood "$port" 500 30 >"$work/flood.txt" 2>&1 &
flood_pid=$!
sleep 8  # the slow ones connected and trickling, the floods going
# Counted before the real client's load: the server drops a head unfinished after 10 s, and the slow clients come
# back half a second later, so a count taken at that moment (a slow build's load lasts that long) sees few of them.
open_now=$(ls "/proc/$server_pid/fd" | wc -l)
"$load_bin" --port "$port" --clients 2 --uploads 1000 --page-clients 2 --pages 1000 --keep-alive 0 --seconds 60 \
  --tag 7 >"$work/real.txt" 2>&1
cat "$work/real.txt"
for kind in uploads pages; do
  [ "$(field "$kind" "$work/real.txt" ok)" = 1000 ] || fail "the real client's $kind were not all answered 200"
  python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < 1000 else 1)' "$(field "$kind" "$work/real.txt" p99_ms)" ||
    fail "the real client's $kind: 99th percentile 1 s or more"
done
peak=$(peak_kb)
echo "under the flood: open descriptors $open_now, peak resident memory $((peak / 1024)) MB"
[ "$open_now" -gt 300 ] || fail "the slow clients were not connected (only $open_now descriptors)"
[ "$peak" -lt $((128 * 1024)) ] || fail "peak resident memory $peak kB"
term_within_5s "under the flood"
kill "$flood_pid" 2>/dev/null || true
wait "$flood_pid" || true
flood_pid=""
grep -aq "cubelune-server stopped" "$work/server.log" || fail "no clean end under the flood"

# 2. Bodies that say no length, or too much: 411 or 413, nothing more read.
start_server "$work/bodies.sqlite"
result=$($clients bodies "$port")
[ "$result" = ok ] || fail "bodies: $result"
peak=$(peak_kb)
echo "bodies: peak resident memory $((peak / 1024)) MB"
[ "$peak" -lt $((64 * 1024)) ] || fail "bodies: peak resident memory $peak kB"

# 3. Connections per address (default 16): of 24 held open from one address, the 8 beyond are closed.
closed=$($clients per-address "$port" 24)
[ "$closed" -eq 8 ] || fail "per address: $closed of 24 closed, wanted 8"

# 4. The log-injection request: one line, its control characters and spaces escaped.
[ "$($clients get "$port" '/x%0a127.0.0.1%20POST%20/games/cubelune/savescore_072.php%20200%1b[2J')" = 404 ] ||
  fail "the injection request was not 404"
sleep 0.2
grep -aq '^127.0.0.1 GET /x\\x0a127.0.0.1\\x20POST\\x20/games/cubelune/savescore_072.php\\x20200\\x1b\[2J 404 ' \
  "$work/server.log" || fail "no escaped line for the injection request"
grep -aq '^127.0.0.1 POST /games/cubelune/savescore_072.php 200' "$work/server.log" &&
  fail "a forged upload line in the log"
grep -aq $'\x1b' "$work/server.log" && fail "a raw ESC in the log"
term_within_5s "bodies"

# 5. A full disk: /healthz 503 while nothing can be stored, 200 again when it can.
if [ "$(id -u)" -eq 0 ]; then
  mkdir "$work/small"
  mount -t tmpfs -o size=2m tmpfs "$work/small"
  mounted="$work/small"
  start_server "$work/small/full.sqlite"
  "$load_bin" --port "$port" --clients 1 --uploads 5 --seconds 30 --tag 8 >"$work/before.txt"
  [ "$(field uploads "$work/before.txt" ok)" = 5 ] || fail "full disk: the first uploads"
  [ "$($clients get "$port" /healthz)" = 200 ] || fail "full disk: /healthz before"
  dd if=/dev/zero of="$work/small/filler" bs=4k 2>/dev/null || true
  sleep 1.1  # the health verdict is kept a second
  [ "$($clients get "$port" /healthz)" = 503 ] || fail "full disk: /healthz was not 503"
  "$load_bin" --port "$port" --clients 1 --uploads 5 --seconds 30 --tag 9 >"$work/full.txt"
  [ "$(field uploads "$work/full.txt" unavailable)" = 5 ] || fail "full disk: uploads were not 503"
  rm "$work/small/filler"
  sleep 1.1
  [ "$($clients get "$port" /healthz)" = 200 ] || fail "full disk: /healthz not 200 again"
  "$load_bin" --port "$port" --clients 1 --uploads 5 --seconds 30 --tag 10 >"$work/after.txt"
  [ "$(field uploads "$work/after.txt" ok)" = 5 ] || fail "full disk: uploads after"
  term_within_5s "full disk"
else
  echo "full disk skipped: mounting a tmpfs needs root"
fi
echo "all hostile cases passed"
