#!/usr/bin/env bash
# Benchmark of the expanded call stage's re-render after a speaker change with 25 people, against a
# plain list of the same 25 tiles measured beside it. Run by hand: bench/web-call-stage.sh
set -euo pipefail
exec "$(dirname "$0")/web-bench-run.sh" web-call-stage src/features/call/stage.bench.tsx
