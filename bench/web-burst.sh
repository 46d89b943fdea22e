#!/usr/bin/env bash
# Benchmark of a 10,000-message burst into the open channel in real Chromium: the longest main-thread
# task and the feed's DOM changes per animation frame. Run by hand after a web build:
# bench/web-burst.sh [WEB_ROOT]
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-burst.mjs "${1:-build/web}"
