#!/usr/bin/env bash
# Benchmark of the audit log of 5,000 entries beside the members pane of 5,000 in real Chromium: frame times
# of each scrolled to the end in one run, and their ratio. Run by hand after a web build:
# bench/web-audit.sh [WEB_ROOT]
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-audit.mjs "${1:-build/web}"
