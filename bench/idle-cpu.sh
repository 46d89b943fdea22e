#!/usr/bin/env bash
# Idle CPU of the optimized program with each window showing, beside a plain engine page.
# Run by hand: make bench-idle (or bench/idle-cpu.sh BUILD after building BUILD's quorin and bare_page).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
exec bench/on-display.sh node --experimental-websocket --no-warnings bench/idle-cpu.mjs "$build"
