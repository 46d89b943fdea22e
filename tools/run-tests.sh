#!/usr/bin/env bash
# Every test: native (CTest, under the sanitizers), the service and media-room stand-ins
# (node:test), web logic (Vitest), pages (Chromium).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

# The Qt shell tests need a display; without one they get a virtual one.
if [ -z "${DISPLAY:-}" ] && [ -z "${QUORIN_UNDER_XVFB:-}" ]; then
  export QUORIN_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
. tools/engine-env.sh

# The Qt and media tests share two cores with the engine's own processes; one that loses a race with
# a loaded machine gets a second run, and fails only if it fails twice.
ctest --test-dir "$build" --output-on-failure -j 2 --repeat until-pass:2
(cd tools/stand-service && npm test)
(cd tools/stand-room && npm test)
(cd web && npx vitest run)
(cd web && QUORIN_WEB_OUT="$PWD/../$build/web" npx vitest run --config vitest.e2e.config.ts)
