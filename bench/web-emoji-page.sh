#!/usr/bin/env bash
# Benchmark of the server's emoji page's open-to-first-paint with 250 emoji, against the emoji
# picker's over the same emoji measured beside it, in Chromium's layout.
# Run by hand: bench/web-emoji-page.sh
set -euo pipefail
exec node "$(dirname "$0")/web-emoji-page.mjs"
