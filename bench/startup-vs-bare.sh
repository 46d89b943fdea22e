#!/usr/bin/env bash
# Start-up to the signed-in frame (saved session) against a plain engine page loading the same web
# client with its own saved session, in alternating pairs (PAIRS, 9 unless told; BEFORE=DIR adds an
# earlier build's quorin and web/ to the same pairs).
# Run by hand: make bench-startup (or bench/startup-vs-bare.sh BUILD after building BUILD's quorin and bare_page).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
exec bench/on-display.sh node --experimental-websocket --no-warnings bench/startup-vs-bare.mjs "$build"
