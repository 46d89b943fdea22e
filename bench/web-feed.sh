#!/usr/bin/env bash
# Benchmark of the message feed on a channel of 10,000 messages in real Chromium: time to open at the
# latest page, frame times while scrolling 2,000 rows up, DOM nodes and JS heap after the scroll.
# Run by hand after a web build: bench/web-feed.sh [WEB_ROOT]
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-feed.mjs "${1:-build/web}"
