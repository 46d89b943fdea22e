#!/usr/bin/env bash
# Benchmark of attachments: in real Chromium against the stand-in, preparing a 12-megapixel JPEG
# (decoding in the codec worker) and upload tiles through the staging pipeline; then the in-process
# figures of the staging pipeline and the JPEG header work. Run by hand after a web build:
# bench/web-attachments.sh [WEB_ROOT]
set -euo pipefail
cd "$(dirname "$0")/.."
node bench/web-attachments.mjs "${1:-build/web}"
cd web
exec npx vitest bench --run src/chat/staging/attachments.bench.ts
