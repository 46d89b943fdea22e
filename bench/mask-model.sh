#!/usr/bin/env bash
# Benchmark of the whole camera background path per 720p frame with the shipped selfie model against
# a bare page running the same model with the vision tasks' sample settings (goal: at most 1.3 x).
# Run by hand after `npm ci` in web/: bench/mask-model.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/mask-model.mjs
