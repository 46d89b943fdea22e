#!/usr/bin/env bash
# Benchmark of the microphone worker's chain in one Node run: high-pass, own gain, RNNoise, gate,
# transmit gate, boost and limiter per 480-sample frame against the pinned RNNoise build alone on
# the same frames (goal: at most 2.5 x). Run by hand after `npm ci` in web/: bench/mic-chain.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/mic-chain.mjs
