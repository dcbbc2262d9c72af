#!/usr/bin/env bash
# The score server under faults, with a load of distinct uploads running: a clean SIGTERM, a SIGKILL (SQLite and
# PostgreSQL), a PostgreSQL restart and a full disk. Every upload answered 200 must be in the database afterwards
# (rows >= the client's 200s); while the database is away or full the server answers 503, keeps serving pages, and
# recovers by itself. Run by with_postgres.sh (the PostgreSQL parts need its cluster; the full disk mounts a small
# tmpfs and needs root, as CI runs).
# Usage: faults.sh SERVER LOAD
set -euo pipefail
server_bin=$1 load_bin=$2
work=$(mktemp -d /tmp/cubelune-faults.XXXXXX)
server_pid="" mounted=""
cleanup() {
  [ -n "$server_pid" ] && kill -9 "$server_pid" 2>/dev/null || true
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(cd "$(dirname "$0")" && pwd)/server_script.sh"
# Waits until the server's log holds $1 lines matching $2.
wait_log() {
  for _ in $(seq 1 1200); do
    [ "$(grep -ac -- "$2" "$work/server.log" || true)" -ge "$1" ] && return 0
    sleep 0.05
  done
  fail "no $1 lines of '$2' in the server's log"
}
# The count of one kind of answer in a load report ($1: report file, $2: uploads or pages, $3: ok or unavailable).
answers() { grep -ao "^$2 .*" "$1" | grep -o "$3=[0-9]*" | cut -d= -f2; }
sqlite_rows() { python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("select count(*) from scores").fetchone()[0])' "$1"; }
pg_rows() { "$PG_BIN/psql" -qtA "$CUBELUNE_TEST_POSTGRES_URL" -c "select count(*) from scores"; }
pg_reset() { "$PG_BIN/psql" -qtA "$CUBELUNE_TEST_POSTGRES_URL" -c "drop table if exists scores; drop table if exists schema_version" >/dev/null; }
# Runs a load in the background into $1 (more flags after it); sets load_pid.
start_load() {
  local out=$1; shift
  "$load_bin" --port "$port" "$@" >"$out" 2>&1 &
  load_pid=$!
}
# The status of a GET of $1, its body into $2 (python: curl's program is not among the test packages).
http_get() {
  python3 - "$1" "${2:-/dev/null}" <<'PY'
import sys, urllib.request, urllib.error
try:
    with urllib.request.urlopen(sys.argv[1], timeout=30) as r:
        body, code = r.read(), r.status
except urllib.error.HTTPError as e:
    body, code = e.read(), e.code
open(sys.argv[2], "wb").write(body)
print(code)
PY
}
check_kept() {  # $1: rows, $2: the client's 200s, $3: what
  echo "$3: rows $1, answered 200: $2"
  [ "$2" -gt 0 ] || fail "$3: no upload was answered"
  [ "$1" -ge "$2" ] || fail "$3: $(( $2 - $1 )) answered uploads lost"
}

# 1. SIGTERM during a load: the requests in flight finish, the database is closed, the process ends with 0.
start_server "$work/term.sqlite"
start_load "$work/term.load" --clients 16 --uploads 100000 --seconds 60 --tag 1
wait_log 200 "POST .* 200 "
kill -TERM "$server_pid"
wait "$server_pid" || fail "SIGTERM: the server's exit status was $?"
server_pid=""
grep -aq "cubelune-server stopped" "$work/server.log" || fail "SIGTERM: no clean end"
wait "$load_pid" || true
check_kept "$(sqlite_rows "$work/term.sqlite")" "$(answers "$work/term.load" uploads ok)" "SIGTERM"

# 2. SIGKILL during a load (SQLite in WAL with synchronous=NORMAL, the default): nothing answered is lost.
kill_during_load() {  # $1: db, $2: what
  start_server "$1"
  start_load "$work/kill.load" --clients 32 --uploads 100000 --seconds 60 --tag 2
  wait_log 300 "POST .* 200 "
  kill -KILL "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  wait "$load_pid" || true
}
kill_during_load "$work/kill.sqlite"
check_kept "$(sqlite_rows "$work/kill.sqlite")" "$(answers "$work/kill.load" uploads ok)" "SIGKILL, SQLite"

if [ -n "${CUBELUNE_TEST_POSTGRES_URL:-}" ]; then
  pg_reset
  kill_during_load "$CUBELUNE_TEST_POSTGRES_URL"
  check_kept "$(pg_rows)" "$(answers "$work/kill.load" uploads ok)" "SIGKILL, PostgreSQL"

  # 3. PostgreSQL restarts during a load: 503 while it is away, then the server recovers by itself.
  pg_reset
  start_server "$CUBELUNE_TEST_POSTGRES_URL"
  start_load "$work/restart.load" --clients 16 --uploads 100000 --seconds 15 --tag 3
  wait_log 200 "POST .* 200 "
  $PG_CTL_AS "$PG_BIN/pg_ctl" -D "$PGDATA_DIR" -m fast stop >/dev/null
  wait_log 1 "POST .* 503 "
  [ "$(http_get "http://127.0.0.1:$port/healthz")" = 503 ] || fail "healthz while away"
  $PG_CTL_AS "$PG_BIN/pg_ctl" -D "$PGDATA_DIR" -o "-c listen_addresses=127.0.0.1 -p $PG_PORT -k $PG_SOCKET_DIR" \
    -l "$PG_LOG" -w -t 120 start >/dev/null
  wait "$load_pid" || true
  start_load "$work/after.load" --clients 8 --uploads 200 --seconds 60 --tag 4
  wait "$load_pid" || true
  [ "$(answers "$work/after.load" uploads ok)" -eq 200 ] || fail "after the restart: $(cat "$work/after.load")"
  [ "$(answers "$work/restart.load" uploads unavailable)" -gt 0 ] || fail "no 503 while PostgreSQL was away"
  check_kept "$(pg_rows)" "$(( $(answers "$work/restart.load" uploads ok) + 200 ))" "PostgreSQL restart"
  kill -TERM "$server_pid"; wait "$server_pid" || fail "stop after the restart"; server_pid=""
else
  echo "PostgreSQL parts skipped: no cluster (run through with_postgres.sh)"
fi

# 4. A full disk: SQLite on a 2 MiB tmpfs. Uploads get 503, pages are still served, nothing stored is lost.
if [ "$(id -u)" -eq 0 ]; then
  mkdir "$work/small"
  mount -t tmpfs -o size=2m tmpfs "$work/small"
  mounted="$work/small"
  start_server "$work/small/full.sqlite"
  start_load "$work/full.load" --clients 16 --uploads 100000 --seconds 60 --tag 5
  wait_log 1 "POST .* 503 "
  code=$(http_get "http://127.0.0.1:$port/games/cubelune/" "$work/home.html")
  [ "$code" = 200 ] && grep -q "load5" "$work/home.html" || fail "the home page on a full disk: $code"
  wait "$load_pid" || true
  kill -TERM "$server_pid"; wait "$server_pid" || fail "stop on a full disk"; server_pid=""
  check_kept "$(sqlite_rows "$work/small/full.sqlite")" "$(answers "$work/full.load" uploads ok)" "full disk"
  [ "$(answers "$work/full.load" uploads unavailable)" -gt 0 ] || fail "no 503 on a full disk"
else
  echo "full disk skipped: mounting a tmpfs needs root"
fi
echo "all faults passed"
