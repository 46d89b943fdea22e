#!/usr/bin/env bash
# Benchmark of the invite window's open-to-first-paint with 1,000 friends and 200 conversations,
# against the forward window's over the same people measured beside it, in Chromium's layout.
# Run by hand: bench/web-invite-open.sh
set -euo pipefail
exec node "$(dirname "$0")/web-invite-open.mjs"
