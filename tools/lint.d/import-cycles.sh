#!/usr/bin/env bash
# The web client's import rules (web/.dependency-cruiser.cjs): no value-import circle; store domains
# import only core/ and other domains' index.ts; code outside the store imports only index files;
# shared/ imports nothing of the store.
set -euo pipefail
cd "$(dirname "$0")/../../web"
npx --no-install depcruise src --config .dependency-cruiser.cjs --output-type err
