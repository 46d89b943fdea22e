#!/usr/bin/env bash
# Benchmark of the members pane of a server with 5,000 members in real Chromium: frame times while it
# scrolls to the end, and the rows kept in the page. Run by hand after a web build:
# bench/web-members.sh [WEB_ROOT]
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-members.mjs "${1:-build/web}"
