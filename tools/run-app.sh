#!/usr/bin/env bash
# Starts the program on its embedded pages against a local stand-in of the service (so that a
# newcomer can sign in), under a virtual display when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
. tools/engine-env.sh
export ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0

export STAND_PID_FILE=${TMPDIR:-/tmp}/quorin-run-stand.pid
origin=$(tools/stand-service/start.sh "${QUORIN_STAND_PORT:-47180}" "$build/web")
trap 'kill "$(cat "$STAND_PID_FILE")" 2>/dev/null || true' EXIT
export QUORIN_SERVICE_ORIGIN=$origin
# The login window signs in at the stand-in too; it serves the same web client.
export QUORIN_LOGIN_ORIGIN=$origin
echo "Сервис-заглушка: $origin (вход: alice@example.test / пароль-алисы)"

# The local media room for native voice, on wss's own port (the voice commands take no other), with
# the setting naming its host and its certificate. Binding port 443 needs root; without it native
# voice keeps the service's own media hosts.
room_out=$(mktemp)
node tools/stand-room/src/main.js --tls-port 443 > "$room_out" 2>/dev/null &
room_pid=$!
trap 'kill "$(cat "$STAND_PID_FILE")" "$room_pid" 2>/dev/null || true; rm -f "$room_out"' EXIT
for _ in $(seq 100); do [ -s "$room_out" ] || ! kill -0 "$room_pid" 2>/dev/null && break; sleep 0.1; done
if [ -s "$room_out" ]; then
  export QUORIN_MEDIA_HOSTS=localhost
  QUORIN_MEDIA_CA_FILE=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8").split("\n")[0]).caFile)' "$room_out")
  export QUORIN_MEDIA_CA_FILE
  echo "Медиакомната-заглушка: wss://localhost"
fi

if [ -z "${DISPLAY:-}" ]; then
  # A virtual display has no session bus; without one libdbus would try to start one and may hang.
  export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/quorin-bus}
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/quorin"
else
  "$build/quorin"
fi
