#!/usr/bin/env bash
# Every test: native (CTest, under the sanitizers), the service and media-room stand-ins
# (node:test), web logic (Vitest), pages (Chromium). The native side runs beside the journeys and,
# where the cores allow, the other web suites beside those; each side into its own log, shown when
# that side ends, with the time of each suite; the run fails when any side fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

# The Qt shell tests need a display; without one they get a virtual one.
if [ -z "${DISPLAY:-}" ] && [ -z "${QUORIN_UNDER_XVFB:-}" ]; then
  export QUORIN_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
. tools/engine-env.sh

# The native side is given two cores (one on a machine of fewer than four), the web side the rest,
# and never fewer than two for its unit tests: the native side ends long before the web side.
cores=$(nproc)
native_cores=$((cores >= 4 ? 2 : 1))
web_workers=$((cores - native_cores > 2 ? cores - native_cores : 2))
# Its tests mostly wait on rooms, pages and peers (two at a time kept two cores a third busy), so it
# runs two at a time even where it is given one core.
native_jobs=2
# A journey worker is a whole Chromium: half the cores, at least two and at most four, as their
# configuration takes. (One browser keeps two cores about 70 % busy: six files took 285 s with one
# and 228 s with two.)
journey_workers=$((cores / 2 > 4 ? 4 : cores / 2 > 2 ? cores / 2 : 2))
# Where the journeys leave the web side two cores or more, its other suites run beside them.
beside_workers=$((web_workers - journey_workers))

logs=$(mktemp -d)

# One suite, its time in the log after it and in the table at the end: where a run's time goes.
step() {
  local name=$1 start=$SECONDS code=0
  shift
  "$@" || code=$?
  local took=$((SECONDS - start)) outcome=passed
  [ "$code" -eq 0 ] || outcome="FAILED ($code)"
  echo "----- $name: $took s$([ "$code" -eq 0 ] || echo ", $outcome")"
  echo "$name $took $outcome" >>"$logs/times"
  return "$code"
}

native() {
  # The Qt and media tests share their cores with the engine's own processes; one that loses a
  # race with a loaded machine gets a second run, and fails only if it fails twice.
  step native ctest --test-dir "$build" --output-on-failure -j "$native_jobs" --repeat until-pass:2
}

# The shared module the stand-in counts rights with is built once, before any stand-in starts.
stand_service() { (cd tools/stand-service && npm test --ignore-scripts); }
# The media room's tests start real peers; a run that loses one to a loaded machine gets a second.
stand_room() { (cd tools/stand-room && { npm test || npm test; }); }
web_logic() { (cd web && npx vitest run --maxWorkers "$1"); }
# The pages under test are the bundle the native build made for its asset store. The camera's file
# runs after the rest, alone: its background blur segments every frame in software WebGL, and beside
# another journey's browser on two cores it missed its 60 s (alone there it takes about 15 s).
alone_journeys=(e2e/camera.e2e.ts)
all_journeys() {
  local exclude=() file code=0
  for file in "${alone_journeys[@]}"; do exclude+=(--exclude "$file"); done
  npx vitest run --config vitest.e2e.config.ts "${exclude[@]}" || code=$?
  npx vitest run --config vitest.e2e.config.ts "${alone_journeys[@]}" || code=$?
  return "$code"
}
journeys() { (cd web && export QUORIN_WEB_OUT="$PWD/../$build/web" && step journeys all_journeys); }

web() {
  step stand-service stand_service
  step stand-room stand_room
  step web-logic web_logic "$web_workers"
  journeys
}

web_beside() {
  step stand-room stand_room
  step stand-service stand_service
  step web-logic web_logic "$beside_workers"
}

(cd tools/stand-service && npm run -s shared)
sides=(native web)
[ "$beside_workers" -lt 2 ] || sides=(native journeys web_beside)

# Each side in a process group of its own, so that an interrupted run ends every side with all under it.
set -m
declare -A side_of=()
trap 'exit 130' INT TERM
trap 'for pid in "${!side_of[@]}"; do kill -- "-$pid" 2>/dev/null; done; rm -rf "$logs"' EXIT
for side in "${sides[@]}"; do
  (
    # The native tests' programs keep deadlines of their own (a first sound frame within 1.5 s, a
    # sound bridge answered within 2 s) that a few cores shared with the web side's suites could not
    # meet; those suites want only throughput, so they yield the processor to the native side.
    [ "$side" = native ] || renice -n 10 -p "$BASHPID" >/dev/null
    "$side"
  ) >"$logs/$side.log" 2>&1 &
  side_of[$!]=$side
done

status=0
for _ in "${sides[@]}"; do
  wait -n -p ended "${!side_of[@]}" && code=0 || code=$?
  side=${side_of[$ended]}
  unset "side_of[$ended]"
  echo "===== $side: $([ "$code" -eq 0 ] && echo passed || echo "FAILED ($code)") after ${SECONDS} s"
  cat "$logs/$side.log"
  [ "$code" -eq 0 ] || status=1
done

# One table of every suite's wall time (suites on different sides ran at the same time, so the
# total is the run's own wall time, not their sum), quoted against docs/test-budget.md.
echo "===== wall time on $cores cores"
while read -r name took outcome; do
  printf '%-14s %6s s  %s\n' "$name" "$took" "$outcome"
done <"$logs/times"
printf '%-14s %6s s\n' total "$SECONDS"
exit "$status"
