#!/usr/bin/env bash
# Benchmark of the signed-in frame: sign-in to its first paint with the stand-in's lived-in account,
# and the main chunks' gzip size. Run by hand after a web build: bench/web-frame.sh [WEB_ROOT]
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-frame.mjs "${1:-build/web}"
