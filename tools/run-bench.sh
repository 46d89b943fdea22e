#!/usr/bin/env bash
# Runs every benchmark binary of a benchmark build, each to its verdict, and ends with a table of
# them all. A bench exits 0 when it meets its goal, 1 when it misses it and anything else when it
# could not run; the run fails only for a bench that could not run. The start-up bench runs a few
# times, as it measures one start per process.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
. tools/engine-env.sh
export ASAN_OPTIONS=detect_leaks=0
# The capture and picker benches need a 1080p screen of their own.
run() { if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; else "$@"; fi; }
verdicts=()
could_not_run=0
for bench in "$build"/bench/bench_*; do
  [ -x "$bench" ] || continue
  name=$(basename "$bench")
  echo "===== $name"
  status=0
  case "$name" in
    bench_startup) for _ in 1 2 3 4 5; do run "$bench" || status=$?; done ;;
    bench_share_glass) bench/on-display.sh "$bench" || status=$? ;;  # needs a true-colour screen of its own size
    *) run "$bench" || status=$? ;;
  esac
  case $status in
    0) verdict='goal met' ;;
    1) verdict='goal missed' ;;
    *) verdict="could not run (exit $status)"; could_not_run=$((could_not_run + 1)) ;;
  esac
  verdicts+=("$(printf '%-24s %s' "$name" "$verdict")")
done
echo "===== benches"
printf '%s\n' "${verdicts[@]}"
[ "$could_not_run" -eq 0 ]
