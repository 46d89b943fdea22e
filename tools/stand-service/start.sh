#!/usr/bin/env bash
# Starts the stand-in of the service in the background and prints its origin.
#   tools/stand-service/start.sh [PORT] [WEB_ROOT]
# PORT defaults to 47180, so that a web build made with
# QUORIN_SERVICE_ORIGINS=http://127.0.0.1:47180 finds it; WEB_ROOT (optional) is also served.
# Accounts and sessions outlive a restart in ${XDG_DATA_HOME:-~/.local/share}/quorin-stand/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
port="${1:-47180}"
web="${2:-}"
log="${STAND_LOG:-${TMPDIR:-/tmp}/quorin-stand-service.log}"
args=(--port "$port")
[ -n "$web" ] && args+=(--web "$web")
nohup node "$here/src/main.js" "${args[@]}" >"$log" 2>&1 &
pid=$!
# The origin is the line the service prints once it listens; its warnings and errors share the log.
for _ in $(seq 1 50); do
  if origin=$(grep -m1 -E '^https?://' "$log" 2>/dev/null); then
    echo "$pid" >"${STAND_PID_FILE:-${TMPDIR:-/tmp}/quorin-stand-service.pid}"
    echo "$origin"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
echo "stand-service did not start within 5 s; see $log" >&2
exit 1
