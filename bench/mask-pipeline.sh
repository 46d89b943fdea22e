#!/usr/bin/env bash
# Benchmark of the person mask pipeline per 720p frame with the drawn mask source against a bare
# WebGL2 copy of the same frame in the same page of one Chromium (goal: at most 2 x). Run by hand
# after `npm ci` in web/: bench/mask-pipeline.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/mask-pipeline.mjs
