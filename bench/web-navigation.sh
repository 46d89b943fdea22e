#!/usr/bin/env bash
# Benchmark of moving between channels: a server of 500 channels and 5,000 members, the time from a
# click on a channel to the list painted with it open, median of 50. Run by hand after a web build:
# bench/web-navigation.sh [WEB_ROOT]
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-navigation.mjs "${1:-build/web}"
