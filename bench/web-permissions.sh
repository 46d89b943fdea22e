#!/usr/bin/env bash
# Benchmark of the web client's permission masks: the effective masks of 5,000 members over 50
# roles and 50 overwrites with the shared word-pair operations beside a BigInt fold of the same data
# in the same run. Run by hand: bench/web-permissions.sh
# Each run keeps its figures in build/bench/web-permissions.json beside the previous run's; the goal
# (word pairs at most 1.0 times the BigInt fold's time) is checked last.
set -euo pipefail
exec "$(dirname "$0")/web-bench-run.sh" web-permissions src/shared/permissionBits.bench.ts --project logic
