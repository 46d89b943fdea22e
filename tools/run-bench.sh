#!/usr/bin/env bash
# Runs every benchmark binary of a benchmark build; the start-up one a few times, as it measures
# one start per process.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
. tools/engine-env.sh
export ASAN_OPTIONS=detect_leaks=0
run() { if [ -z "${DISPLAY:-}" ]; then xvfb-run -a "$@"; else "$@"; fi; }
for bench in "$build"/bench/bench_*; do
  [ -x "$bench" ] || continue
  case "$(basename "$bench")" in
    bench_startup) for _ in 1 2 3 4 5; do run "$bench"; done ;;
    bench_share_glass) bench/on-display.sh "$bench" ;;  # needs a true-colour screen of its own size
    *) run "$bench" ;;
  esac
done
