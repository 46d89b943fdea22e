#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for a bounded time on its seed corpus.
# FUZZ_SECONDS (default 60) per target; FUZZ_BUILD (default build-fuzz); targets may be named as
# arguments, otherwise all targets in fuzz/*_fuzz.cpp run. Seeds of NAME_fuzz live in
# fuzz/corpus/NAME/.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${FUZZ_BUILD:-build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DQUORIN_FUZZ=ON >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"

status=0
for target in "${targets[@]}"; do
  name="${target%_fuzz}"
  seeds="fuzz/corpus/$name"
  work="$build/fuzz-corpus/$name"
  artifacts="$build/fuzz-artifacts/$name/"
  mkdir -p "$work" "$artifacts"
  corpora=("$work")
  [ -d "$seeds" ] && corpora+=("$seeds")
  echo "== $target: ${seconds}s"
  # New inputs go to the scratch corpus; the committed seeds are only read.
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
    -artifact_prefix="$artifacts" -print_final_stats=1 "${corpora[@]}"; then
    echo "!! $target found a failure; see $artifacts"
    status=1
  fi
done
exit $status
