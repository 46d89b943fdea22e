#!/usr/bin/env bash
# Mouth to ear on the page's own engine beside a bare livekit-client page in the same local media
# room, heard by the native-SDK listener, and the native engine's figure when its benchmark is
# built. Run by hand after a web build, or by `make bench-mouth-ear` (about three minutes):
# bench/web-mouth-ear.sh [WEB_ROOT]   (CALLS, ONSETS_PER_CALL, NATIVE_BENCH tune it)
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-mouth-ear.mjs "${1:-build/web}"
