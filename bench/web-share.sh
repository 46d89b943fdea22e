#!/usr/bin/env bash
# Benchmark of a 1080p30 browser share from the page against a bare livekit-client page publishing
# the same fake screen capture in the same local media room, in the same run: the CPU each share
# adds to its browser (goal: the page at most 1.2 x). Run by hand after a web build:
# bench/web-share.sh [WEB_ROOT]   (ROUNDS, SHARE_SECONDS tune it)
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-share.mjs "${1:-build/web}"
