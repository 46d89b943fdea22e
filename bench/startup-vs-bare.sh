#!/usr/bin/env bash
# Start-up to the main page against a plain engine page serving the same build (median of 7 pairs).
# Run by hand: make bench-startup (or bench/startup-vs-bare.sh BUILD after building BUILD's bench_startup and bare_page).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
exec bench/on-display.sh node --no-warnings bench/startup-vs-bare.mjs "$build"
