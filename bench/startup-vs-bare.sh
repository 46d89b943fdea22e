#!/usr/bin/env bash
# Start-up to the main page against a plain engine page serving the same build (median of 7 pairs).
# Run by hand: make bench-startup (or bench/startup-vs-bare.sh BUILD after building BUILD's bench_startup and bare_page).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
. tools/engine-env.sh
if [ -z "${DISPLAY:-}" ]; then
  export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/quorin-bus}
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$build"
fi
exec node --no-warnings bench/startup-vs-bare.mjs "$build"
