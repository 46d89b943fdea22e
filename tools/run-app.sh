#!/usr/bin/env bash
# Starts the program on its embedded pages, under a virtual display when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
. tools/engine-env.sh
export ASAN_OPTIONS=detect_leaks=0
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$build/quorin"
fi
exec "$build/quorin"
