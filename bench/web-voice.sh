#!/usr/bin/env bash
# Benchmark of a voice call on the page's own engine against a bare livekit-client page joining the
# same local media room in the same run: the time from the click to the published microphone, and
# the page's CPU over a two-person call. Run by hand after a web build:
# bench/web-voice.sh [WEB_ROOT [EARLIER_WEB_ROOT]]   (ROUNDS, CALL_SECONDS, CPU_ROUNDS tune it)
# An earlier build's folder is measured beside in the same CPU rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-voice.mjs "${1:-build/web}" "${@:2}"
