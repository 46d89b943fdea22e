#!/usr/bin/env bash
# The web client's import rules (web/.dependency-cruiser.cjs): no value-import circle, and store
# domains import only core/ and other domains' index.ts. The crossings that remain are listed in
# web/.dependency-cruiser-known-violations.json; any other one, and any circle, fails. The list only
# shrinks: regenerate it with `npx depcruise-baseline src --config .dependency-cruiser.cjs
# --output-to .dependency-cruiser-known-violations.json` after removing some.
set -euo pipefail
cd "$(dirname "$0")/../../web"
npx --no-install depcruise src --config .dependency-cruiser.cjs --ignore-known .dependency-cruiser-known-violations.json --output-type err
