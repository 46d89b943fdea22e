#!/usr/bin/env bash
# Benchmark of a bot command called end to end against a plain message in the same channel, in real
# Chromium. Run by hand after a web build: bench/web-bot-call.sh [WEB_ROOT]
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-bot-call.mjs "${1:-build/web}"
