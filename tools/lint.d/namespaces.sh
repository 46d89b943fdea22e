#!/usr/bin/env bash
# Native code lives in namespace quorin or one inside it (the rule is in namespaces.py).
set -euo pipefail
cd "$(dirname "$0")/../.."
exec python3 tools/lint.d/namespaces.py
