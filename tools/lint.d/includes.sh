#!/usr/bin/env bash
# The include rule of the native half: Qt headers only in platform/shell/qt/, and nothing in
# src/lib/base/ includes any code of ours outside base/ (system and third-party headers are fine).
set -euo pipefail
cd "$(dirname "$0")/../.."

sources() {
  git ls-files --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cc' '*.cpp' ':!web' | sort -u
}

status=0
while IFS= read -r file; do
  [ -f "$file" ] || continue
  case "$file" in
    platform/shell/qt/*) ;;
    *)
      if hits=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]Q[A-Za-z]*([/>"]|\.h)' "$file"); then
        while IFS= read -r hit; do echo "$file:$hit: Qt headers belong in platform/shell/qt/"; done <<<"$hits"
        status=1
      fi
      ;;
  esac
  case "$file" in
    src/lib/base/*)
      if hits=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*("|<(src|platform|config|records|rtc_binding|rtc_glue|tools|tests)/)' "$file" |
        grep -vE '#[[:space:]]*include[[:space:]]*"src/lib/base/'); then
        while IFS= read -r hit; do echo "$file:$hit: base/ includes only base/ and system or third-party headers"; done <<<"$hits"
        status=1
      fi
      ;;
  esac
done < <(sources)
exit $status
