#!/usr/bin/env bash
# Benchmark of the expanded call's click-to-first-paint with nine people, against an empty dialog of
# the kit opened the same way in the same page, in Chromium's layout. Run by hand: bench/web-call-overlay.sh
set -euo pipefail
exec node "$(dirname "$0")/web-call-overlay.mjs"
