# Shared by the server's shell tests (sourced): fail with the log's tail, and start the server on a free port.
# The caller sets work (its folder) and server_bin; start_server sets server_pid and port.

fail() { echo "FAIL: $*"; [ -f "$work/server.log" ] && tail -20 "$work/server.log"; exit 1; }

# Starts the server over database $1 (more flags after it). The load client posts forms without replays from one
# address: these runs are about the HTTP and database layers.
start_server() {
  local db=$1; shift
  : >"$work/server.log"
  "$server_bin" --listen 127.0.0.1:0 --db "$db" --accept-without-replay --upload-limit 0 "$@" >>"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 600); do
    port=$(grep -ao 'listening on 127.0.0.1:[0-9]*' "$work/server.log" | head -1 | cut -d: -f2 || true)
    [ -n "$port" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || fail "the server did not start"
    sleep 0.1
  done
  fail "the server did not say where it listens"
}
