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

# The local media room for native voice, with the setting naming its host and its certificate: on
# wss's own port as root, else on a free port that the setting names with the host.
room_out=$(mktemp)
if [ "$(id -u)" = 0 ]; then room_tls_port=443; else room_tls_port=0; fi
node tools/stand-room/src/main.js --tls-port "$room_tls_port" > "$room_out" 2>/dev/null &
room_pid=$!
trap 'kill "$(cat "$STAND_PID_FILE")" "$room_pid" 2>/dev/null || true; rm -f "$room_out"' EXIT
for _ in $(seq 100); do [ -s "$room_out" ] || ! kill -0 "$room_pid" 2>/dev/null && break; sleep 0.1; done
if [ -s "$room_out" ]; then
  room_field() { node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8").split("\n")[0])[process.argv[2]])' "$room_out" "$1"; }
  room_host=localhost
  [ "$room_tls_port" = 443 ] || room_host=localhost:$(room_field tlsPort)
  export QUORIN_MEDIA_HOSTS=$room_host
  QUORIN_MEDIA_CA_FILE=$(room_field caFile)
  export QUORIN_MEDIA_CA_FILE
  echo "Медиакомната-заглушка: wss://$room_host"
fi

if [ -z "${DISPLAY:-}" ]; then
  # A virtual display has no session bus; without one libdbus would try to start one and may hang.
  export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/quorin-bus}
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/quorin"
else
  "$build/quorin"
fi
