#!/usr/bin/env bash
# The include rules of the native half: the layer order over every #include of our C++ and Qt
# headers only in platform/shell/qt/ (the rules and the order are in native_layers.py).
set -euo pipefail
cd "$(dirname "$0")/../.."
exec python3 tools/lint.d/native_layers.py
