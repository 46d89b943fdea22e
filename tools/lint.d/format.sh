#!/usr/bin/env bash
# Our C++ follows the checked-in .clang-format. The output is compared with the file itself, since
# clang-format 14's own dry run misreads a comment that closes a namespace with a Cyrillic name.
# Files are checked a core each at a time.
set -uo pipefail
cd "$(dirname "$0")/../.."
check_one() {
  [ -f "$1" ] || return 0
  clang-format --style=file "$1" | cmp -s - "$1" && return 0
  echo "$1: not formatted (clang-format -i $1)"
  return 1
}
export -f check_one
git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.cc' '*.hpp' ':!fuzz/corpus/**' |
  xargs -0 -n 16 -P "$(nproc)" bash -c 'status=0; for f; do check_one "$f" || status=1; done; exit $status' _
