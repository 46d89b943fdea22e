#!/usr/bin/env bash
# Benchmark of the staff console's first paint against the signed-in frame's, in the same runs.
# Run by hand after a web build: bench/web-console.sh [WEB_ROOT]
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-console.mjs "${1:-build/web}"
