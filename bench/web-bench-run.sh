#!/usr/bin/env bash
# One web benchmark run: web-bench-run.sh NAME BENCH-FILE [vitest options…]. Its figures go to
# build/bench/NAME.json, printed beside the previous run's; bench/NAME-goals.mjs then checks its goals.
set -euo pipefail
name=$1 file=$2
shift 2
cd "$(dirname "$0")/../web"
out=../build/bench/$name.json
mkdir -p "$(dirname "$out")"
compare=()
if [ -f "$out" ]; then compare=(--compare "$out"); fi
QUORIN_BENCH_PAIRS=$PWD/../build/bench/$name-pairs.json npx vitest bench --run "$@" "$file" --outputJson "$out.new" "${compare[@]}"
mv "$out.new" "$out"
node "../bench/$name-goals.mjs" "$out"
