#!/usr/bin/env bash
# Every static check of the tree: each script in tools/lint.d/ is one rule; all run, any failure fails.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
for check in tools/lint.d/*.sh; do
  [ -e "$check" ] || continue
  echo "== ${check##*/}"
  bash "$check" || { echo "FAILED: ${check##*/}"; status=1; }
done
exit $status
