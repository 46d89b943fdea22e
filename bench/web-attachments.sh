#!/usr/bin/env bash
# Benchmark of attachment staging: upload tiles per second through the staging pipeline and the
# header work of preparing a 12-megapixel JPEG. Run by hand: bench/web-attachments.sh
set -euo pipefail
cd "$(dirname "$0")/../web"
exec npx vitest bench --run src/chat/staging/attachments.bench.ts
