#!/usr/bin/env bash
# Benchmark of the web client's gateway dispatch (frames per second applied to the stores) and of
# history merging at 10,000 and 50,000 messages. Run by hand: bench/web-dispatch.sh
# Each run keeps its figures in build/bench/web-dispatch.json and prints them beside the previous
# run's, so a run before a change and one after it show both; the dispatch goals are checked last.
# The dispatch takes each frame from the socket's text, as the connection does, so its parse is
# counted on both sides. bench/web-dispatch-turns.mjs runs the same frames through the modules
# bundled as the page's build makes them, and several trees in rotating turns in one process.
set -euo pipefail
exec "$(dirname "$0")/web-bench-run.sh" web-dispatch src/store/chat/frames.bench.ts --project logic
