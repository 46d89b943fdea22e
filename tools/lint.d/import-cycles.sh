#!/usr/bin/env bash
# The web client's import rules: no value-import circle, and store domains import only core/ and
# other domains' index.ts (web/.dependency-cruiser.cjs).
set -euo pipefail
cd "$(dirname "$0")/../../web"
npx --no-install depcruise src --config .dependency-cruiser.cjs --output-type err
