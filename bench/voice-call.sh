#!/usr/bin/env bash
# One participant's CPU in a two-way Opus call: the native voice engine beside the machine's floor
# for the same call (bench_wake_cost), beside bare libwebrtc with the same processing
# (bench_bare_call) and beside two headless Chromium pages of the browser SDK.
# Run by hand after building BUILD's bench_voice_call, bench_wake_cost and bench_bare_call
# (make bench builds them):
#   bench/voice-call.sh [BUILD]      (VOICE_CALL_RUNS alternating runs, 3 unless told)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
exec node bench/voice-call.mjs "$build"
