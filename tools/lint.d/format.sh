#!/usr/bin/env bash
# Our C++ follows the checked-in .clang-format. The output is compared with the file itself, since
# clang-format 14's own dry run misreads a comment that closes a namespace with a Cyrillic name.
set -uo pipefail
cd "$(dirname "$0")/../.."
status=0
while IFS= read -r file; do
  [ -f "$file" ] || continue
  if ! clang-format --style=file "$file" | cmp -s - "$file"; then
    echo "$file: not formatted (clang-format -i $file)"
    status=1
  fi
done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.cc' '*.hpp' ':!fuzz/corpus/**')
exit $status
