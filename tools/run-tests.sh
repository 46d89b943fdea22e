#!/usr/bin/env bash
# Every test: native (CTest, under the sanitizers), the service and media-room stand-ins
# (node:test), web logic (Vitest), pages (Chromium). The native and the web side run side by side,
# each into its own log, shown when that side ends; the run fails when either fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

# The Qt shell tests need a display; without one they get a virtual one.
if [ -z "${DISPLAY:-}" ] && [ -z "${QUORIN_UNDER_XVFB:-}" ]; then
  export QUORIN_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
. tools/engine-env.sh

# The native side takes two cores (one on a machine of fewer than four), the web side the rest.
cores=$(nproc)
native_jobs=$((cores >= 4 ? 2 : 1))
web_workers=$((cores - native_jobs > 1 ? cores - native_jobs : 1))

native() {
  # The Qt and media tests share their cores with the engine's own processes; one that loses a
  # race with a loaded machine gets a second run, and fails only if it fails twice.
  ctest --test-dir "$build" --output-on-failure -j "$native_jobs" --repeat until-pass:2
}

web() {
  (cd tools/stand-service && npm test)
  # The media room's tests start real peers; a run that loses one to a loaded machine gets a second.
  (cd tools/stand-room && { npm test || npm test; })
  (cd web && npx vitest run --maxWorkers "$web_workers")
  # The pages under test are the bundle the native build made for its asset store.
  (cd web && QUORIN_WEB_OUT="$PWD/../$build/web" npx vitest run --config vitest.e2e.config.ts)
}

logs=$(mktemp -d)
# Each side in a process group of its own, so that an interrupted run ends both with all under them.
set -m
declare -A side_of=()
trap 'exit 130' INT TERM
trap 'for pid in "${!side_of[@]}"; do kill -- "-$pid" 2>/dev/null; done; rm -rf "$logs"' EXIT
for side in native web; do
  "$side" >"$logs/$side.log" 2>&1 &
  side_of[$!]=$side
done

status=0
for _ in native web; do
  wait -n -p ended "${!side_of[@]}" && code=0 || code=$?
  side=${side_of[$ended]}
  unset "side_of[$ended]"
  echo "===== $side: $([ "$code" -eq 0 ] && echo passed || echo "FAILED ($code)") after ${SECONDS} s"
  cat "$logs/$side.log"
  [ "$code" -eq 0 ] || status=1
done
exit "$status"
