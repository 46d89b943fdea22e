#!/usr/bin/env bash
# CPU of the optimized program during a 2-minute call, the native voice session beside the page's
# own engine, in alternating runs. Run by hand: make bench-voice-engines (or bench/voice-engines.sh
# BUILD after building BUILD's voice_program). The room takes wss's own port, so run it as root.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
exec bench/on-display.sh node --no-warnings bench/voice-engines.mjs "$build"
