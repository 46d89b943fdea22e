#!/usr/bin/env bash
# Benchmark of the microphone worker's chain with the echo stage in one Node run: echo stage,
# RNNoise and yield stage per 480-sample frame against the RNNoise wasm alone on the same frames
# (goal: at most 2.5 x). Run by hand after `npm ci` in web/: bench/echo-chain.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/echo-chain.mjs
