#!/usr/bin/env bash
# Benchmark of the screen frame worker per 1080p BGRA frame against a bare `new VideoFrame` plus
# `close()` in the same worker of one Chromium (goal: at most 1.2 x). Run by hand after `npm ci`
# in web/: bench/screen-frames.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/screen-frames.mjs
