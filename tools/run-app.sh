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

if [ -z "${DISPLAY:-}" ]; then
  # A virtual display has no session bus; without one libdbus would try to start one and may hang.
  export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/quorin-bus}
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/quorin"
else
  "$build/quorin"
fi
