#!/usr/bin/env bash
# Every static check of the tree: each script in tools/lint.d/ is one rule; all run, any failure fails.
# The rules run side by side, each into its own log, printed in order once all have ended: most of
# them use one core, and the longest (ESLint) runs on several threads itself.
set -uo pipefail
cd "$(dirname "$0")/.."
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
checks=(tools/lint.d/*.sh)
pids=()
for check in "${checks[@]}"; do
  [ -e "$check" ] || continue
  bash "$check" >"$logs/${check##*/}.log" 2>&1 &
  pids+=("$!")
done
status=0
for i in "${!pids[@]}"; do
  check=${checks[$i]}
  wait "${pids[$i]}"
  code=$?
  echo "== ${check##*/}"
  cat "$logs/${check##*/}.log"
  [ "$code" -eq 0 ] || { echo "FAILED: ${check##*/}"; status=1; }
done
exit $status
