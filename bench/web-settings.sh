#!/usr/bin/env bash
# Benchmark of the user settings window: open to first paint beside the signed-in frame's first
# paint in the same runs. Run by hand after a web build: bench/web-settings.sh [WEB_ROOT]
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-settings.mjs "${1:-build/web}"
