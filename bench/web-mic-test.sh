#!/usr/bin/env bash
# Benchmark of the voice page's microphone test against the same processing in a call on the same
# fake microphone in one run: the browser's CPU per second of each (goal: the test at most 1.1 x the
# call). Run by hand after a web build:
# bench/web-mic-test.sh [WEB_ROOT]   (ROUNDS, SECONDS, DENOISER tune it)
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-mic-test.mjs "${1:-build/web}"
