#!/usr/bin/env bash
# Idle CPU of the optimized program with each window showing, beside a plain engine page.
# Run by hand: make bench-idle (or bench/idle-cpu.sh BUILD after building BUILD's quorin and bare_page).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
. tools/engine-env.sh
if [ -z "${DISPLAY:-}" ]; then
  export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/quorin-bus}
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$build"
fi
exec node --experimental-websocket --no-warnings bench/idle-cpu.mjs "$build"
