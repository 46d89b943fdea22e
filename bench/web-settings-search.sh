#!/usr/bin/env bash
# Benchmark of the settings search: every keystroke of a few queries over the user window's index,
# beside a plain lower-cased `includes` filter of the same records. Run by hand:
# bench/web-settings-search.sh. The goal (search at most 30 times the filter's time) is checked last.
set -euo pipefail
exec "$(dirname "$0")/web-bench-run.sh" web-settings-search src/features/settings/search/search.bench.ts --project logic
