#!/usr/bin/env bash
# Benchmark of the web client's gateway dispatch (frames per second applied to the stores) and of
# history merging at 10,000 and 50,000 messages. Run by hand: bench/web-dispatch.sh
set -euo pipefail
cd "$(dirname "$0")/../web"
exec npx vitest bench --run src/store/chat/frames.bench.ts
