#!/usr/bin/env bash
# Glass-to-glass latency of the native share against a livekit-client page sharing the same screen
# through getDisplayMedia in real Chromium, in the same local room and run (median of 30 changes;
# goal: ours at most 1.2 x). Run by hand after building BUILD's bench_share_glass (make bench):
#   bench/share-glass.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
exec bench/on-display.sh "$build/bench/bench_share_glass"
