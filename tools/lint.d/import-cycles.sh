#!/usr/bin/env bash
# The web client's import rules (web/.dependency-cruiser.cjs): no value-import circle; each layer
# (shared, services, store, kit, window, features, app) imports only those before it; a feature
# imports another only through its index.ts; store domains import only core/ and other domains'
# index.ts; code outside the store imports only index files.
set -euo pipefail
cd "$(dirname "$0")/../../web"
npx --no-install depcruise src --config .dependency-cruiser.cjs --output-type err
