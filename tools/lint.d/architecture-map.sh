#!/usr/bin/env bash
# docs/architecture.md names every top folder of the trees below: as its path ("platform/shell/"),
# or as "shell/" on a line of a fenced block that opens with the parent's path ("platform/"); and
# the folders one level below them (map_subfolders.py).
set -euo pipefail
cd "$(dirname "$0")/../.."
doc=docs/architecture.md
parents=(base src src/lib platform room rtc_binding rtc_glue/src tools web/src web/src/store)

status=0
for parent in "${parents[@]}"; do
  for dir in "$parent"/*/; do
    [ -d "$dir" ] || continue
    name=$(basename "$dir")
    # Only folders that hold tracked files count (build output and caches do not).
    [ -n "$(git ls-files -- "$dir" | head -n 1)" ] || continue
    grep -qF "$parent/$name/" "$doc" && continue
    if awk -v parent="$parent/" -v name="$name/" '
      /^```/ { if (inside) { inside = 0 } else { opened = 1; inside = 1 }; next }
      inside && opened { opened = 0; split($0, first, " "); listing = (first[1] == parent); next }
      inside && listing { split($0, word, " "); if (word[1] == name) found = 1 }
      END { exit found ? 0 : 1 }' "$doc"; then
      continue
    fi
    echo "$doc does not name $parent/$name/ (one line: what it holds)"
    status=1
  done
done
python3 tools/lint.d/map_subfolders.py || status=1
exit $status
