#!/usr/bin/env bash
# Runs a command with a throw-away PostgreSQL cluster on 127.0.0.1, named to it in CUBELUNE_TEST_POSTGRES_URL (and
# PGDATA_DIR, PG_CTL_AS for tests that stop and start it). The cluster lives in a temporary folder, listens on a free
# port, runs as an unprivileged user (root may not run PostgreSQL: as root it runs as user 65534) and is stopped and
# removed when the command ends, also on failure.
# Usage: with_postgres.sh COMMAND [ARGS...]
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "with_postgres.sh: PostgreSQL's initdb not found (scripts/install_deps.sh --test)"; exit 1; }

dir=$(mktemp -d /tmp/cubelune-pg.XXXXXX)
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$dir"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
cleanup() {
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT

"${as[@]}" "$bin/initdb" -D "$dir/data" -U cub --auth=trust >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log"; exit 1; }
# A free port: ask the kernel for one, then try the next few if another run took it meanwhile.
for attempt in 1 2 3 4 5; do
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  if "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -o "-c listen_addresses=127.0.0.1 -p $port -k $dir" \
       -l "$dir/pg.log" -w -t 120 start >/dev/null; then
    started=yes
    break
  fi
done
[ "${started:-}" = yes ] || { cat "$dir/pg.log"; exit 1; }

export CUBELUNE_TEST_POSTGRES_URL="postgresql://cub@127.0.0.1:$port/postgres"
export PGDATA_DIR="$dir/data" PG_BIN="$bin" PG_PORT="$port" PG_SOCKET_DIR="$dir" PG_LOG="$dir/pg.log"
export PG_CTL_AS="${as[*]}"
"$@"
