#!/usr/bin/env bash
# Benchmark of an interface sound: from the page's `joinCall()` to the first sound at the sound bus,
# beside a bare buffer source started on the same buffer in the same page. Run by hand after a web
# build: bench/web-sounds.sh [WEB_ROOT]   (ROUNDS tunes it)
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/web-sounds.mjs "${1:-build/web}"
