#!/usr/bin/env bash
# Page code reaches the shell only through web/src/services/bridge/, whose typed `invoke`, `emit` and
# `listen` take only the names of its table (nativeNames.ts); the shell's global object is touched
# nowhere else. Tests may put a stand-in in its place.
set -euo pipefail
cd "$(dirname "$0")/../.."
found=$(git ls-files -- 'web/src/*.ts' 'web/src/*.tsx' |
  grep -v '^web/src/services/bridge/' | grep -Ev '\.test\.tsx?$' |
  xargs grep -nE '__QUORIN_INTERNALS__|__QUORIN__\b' || true)
if [ -n "$found" ]; then
  echo "the shell's bridge object outside web/src/services/bridge/:"
  echo "$found"
  exit 1
fi
