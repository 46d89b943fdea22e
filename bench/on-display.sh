#!/usr/bin/env bash
# Runs a benchmark command with the engine's settings, on a virtual display when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/engine-env.sh
if [ -z "${DISPLAY:-}" ]; then
  export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/quorin-bus}
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
exec "$@"
