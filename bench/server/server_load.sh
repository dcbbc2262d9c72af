#!/usr/bin/env bash
# The score server under 64 concurrent clients on 127.0.0.1, on SQLite (default durability, and --durable full) and
# on PostgreSQL (a throw-away cluster, tests/server/with_postgres.sh), with the upload limit off. Each scenario runs
# ROUNDS times (default 3, interleaved over the databases) against a fresh database, bounded by its request count
# and 60 s; printed are every run and the medians of requests per second and of the 50th and 99th percentile
# latency (the client measures from sending a request to its whole answer).
#   uploads-ka   64 clients posting distinct scores, each keeping its connection alive (20 requests, 1 s idle)
#   uploads-new  64 clients posting, a new connection for every request
#   mixed        56 clients posting and 8 reading the home page at the same time (connections kept alive)
#   pages        64 clients reading the home page (connections kept alive) over the scores the runs above left
#   slow         as mixed, with 500 slow clients connected all along (a header line every 3 s each, from 32
#                loopback addresses, coming back when the server closes them: tests/server/hostile_clients.py)
# Usage: bench/server/server_load.sh BUILD_DIR
# DATABASES="sqlite sqlite-full postgres" and SCENARIOS="uploads-ka uploads-new mixed pages slow" choose a part.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath "$1")
ROUNDS=${ROUNDS:-3}
server_bin="$build/server/cubelune-server"
load_bin="$build/server/cubelune-server-load"

if [ -z "${CUBELUNE_TEST_POSTGRES_URL:-}" ]; then
  exec bash "$root/tests/server/with_postgres.sh" bash "$0" "$@"
fi

work=$(mktemp -d /tmp/cubelune-bench.XXXXXX)
server_pid="" slow_pid=""
trap '[ -n "$slow_pid" ] && kill "$slow_pid" 2>/dev/null; [ -n "$server_pid" ] && kill -9 "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT

start_server() {  # DB [flags]
  local db=$1; shift
  : >"$work/server.log"
  # The load client posts forms without replays from one address: these runs measure the HTTP and database
  # layers, not the replay check.
  "$server_bin" --listen 127.0.0.1:0 --db "$db" --accept-without-replay --upload-limit 0 "$@" >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 300); do
    port=$(grep -ao 'listening on 127.0.0.1:[0-9]*' "$work/server.log" | head -1 | cut -d: -f2 || true)
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "the server did not start"; cat "$work/server.log"; exit 1
}
stop_server() { kill -TERM "$server_pid"; wait "$server_pid" || true; server_pid=""; }
fresh_pg() {
  "$PG_BIN/psql" -qtA "$CUBELUNE_TEST_POSTGRES_URL" \
    -c "drop table if exists scores; drop table if exists schema_version" >/dev/null
}

scenario_args() {
  case $1 in
    uploads-ka) echo "--clients 64 --uploads 20000 --keep-alive 1" ;;
    uploads-new) echo "--clients 64 --uploads 10000 --keep-alive 0" ;;
    mixed | slow) echo "--clients 56 --uploads 20000 --page-clients 8 --pages 2000 --keep-alive 1" ;;
    pages) echo "--clients 0 --uploads 0 --page-clients 64 --pages 10000 --keep-alive 1" ;;
  esac
}

results="$work/results.txt"
: >"$results"
tag=100
for round in $(seq 1 "$ROUNDS"); do
  for db in ${DATABASES:-sqlite sqlite-full postgres}; do
    case $db in
      sqlite) rm -f "$work"/s.sqlite*; start_server "$work/s.sqlite" ;;
      sqlite-full) rm -f "$work"/s.sqlite*; start_server "$work/s.sqlite" --durable full ;;
      postgres) fresh_pg; start_server "$CUBELUNE_TEST_POSTGRES_URL" ;;
    esac
    for scenario in ${SCENARIOS:-uploads-ka uploads-new mixed pages slow}; do
      tag=$((tag + 1))
      if [ "$scenario" = slow ]; then
        python3 "$root/tests/server/hostile_clients.py" flood "$port" 500 90 0 >/dev/null &
        slow_pid=$!
        sleep 5  # all connected and trickling
      fi
      # shellcheck disable=SC2046
      "$load_bin" --port "$port" --seconds 60 --tag "$tag" $(scenario_args "$scenario") >"$work/run.txt"
      if [ -n "$slow_pid" ]; then kill "$slow_pid"; wait "$slow_pid" || true; slow_pid=""; fi
      grep -E '^(uploads|pages) ' "$work/run.txt" | sed "s/^/$db $scenario /" | tee -a "$results"
    done
    stop_server
  done
done

echo
echo "medians of $ROUNDS rounds (machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg))"
python3 - "$results" <<'PY'
import re, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    db, scenario, kind, *fields = line.split()
    values = dict(f.split("=") for f in fields)
    runs.setdefault((db, scenario, kind), []).append(values)
print(f"{'database':12} {'scenario':12} {'requests':8} {'ok':>7} {'not ok':>7} {'req/s':>7} {'p50 ms':>8} {'p99 ms':>8}")
for (db, scenario, kind), rs in runs.items():
    med = lambda k: statistics.median(float(r[k]) for r in rs)
    bad = med("unavailable") + med("other") + med("failed")
    print(f"{db:12} {scenario:12} {kind:8} {med('ok'):7.0f} {bad:7.0f} {med('per_second'):7.0f} "
          f"{med('p50_ms'):8.2f} {med('p99_ms'):8.2f}")
PY
