#!/usr/bin/env bash
# Benchmark of the microphone's processing cores in one Node run, each beside its baseline:
# gate, own gain and limiter per 480-sample frame against one RNNoise frame of the pinned build
# (goal: at most 0.25 x), and the worklet-hosted cores per 10 ms against the same cores called
# directly (goal: at most 1.2 x). Run by hand after `npm ci` in web/: bench/mic-cores.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/mic-cores.mjs
