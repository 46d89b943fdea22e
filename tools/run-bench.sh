#!/usr/bin/env bash
# Runs every benchmark binary of a benchmark build, each to its verdict, and ends with a table of
# them all: each bench's verdict and the lines where it set its figures beside their baselines (its
# goal or ratio lines). A bench exits 0 when it meets its goal, 1 when it misses it and anything else
# when it could not run; one that exits 0 without printing a goal judges none, and the table says so.
# The run fails only for a bench that could not run. The start-up bench runs a few times, as it
# measures one start per process.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
. tools/engine-env.sh
export ASAN_OPTIONS=detect_leaks=0
# The capture and picker benches need a 1080p screen of their own.
run() { if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; else "$@"; fi; }
output=$(mktemp)
trap 'rm -f "$output"' EXIT
table=()
could_not_run=0
for bench in "$build"/bench/bench_*; do
  [ -x "$bench" ] || continue
  name=$(basename "$bench")
  echo "===== $name"
  : >"$output"
  status=0
  case "$name" in
    bench_startup)
      for _ in 1 2 3 4 5; do
        run "$bench" 2>&1 | tee -a "$output"
        this=${PIPESTATUS[0]}
        # A start that could not run outweighs a missed goal.
        if [ "$this" -gt "$status" ]; then status=$this; fi
      done
      ;;
    bench_share_glass) bench/on-display.sh "$bench" 2>&1 | tee "$output"; status=${PIPESTATUS[0]} ;;  # a true-colour screen of its own size
    *) run "$bench" 2>&1 | tee "$output"; status=${PIPESTATUS[0]} ;;
  esac
  figures=$(grep -aiwE 'goal|ratio' "$output" | cut -c1-240)
  case $status in
    0) if grep -aqiw goal <<<"$figures"; then verdict='goal met'; else verdict='figures only: judges no goal'; fi ;;
    1) verdict='goal missed' ;;
    *) verdict="could not run (exit $status)"; could_not_run=$((could_not_run + 1)) ;;
  esac
  table+=("$(printf '%-24s %s' "$name" "$verdict")")
  while IFS= read -r line; do [ -n "$line" ] && table+=("    $line"); done <<<"$figures"
done
echo "===== benches"
printf '%s\n' "${table[@]}"
[ "$could_not_run" -eq 0 ]
