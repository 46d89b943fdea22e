#!/usr/bin/env bash
# Benchmark of the landing's first paint for a stranger against its own static copy's, in Chromium.
# Run by hand after a build: bench/web-site-paint.sh (QUORIN_WEB_OUT names another built web root)
set -euo pipefail
exec node "$(dirname "$0")/web-site-paint.mjs"
