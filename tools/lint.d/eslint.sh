#!/usr/bin/env bash
# ESLint over the web client and the Node tools, with the settings in web/eslint.config.js. It lints
# on one thread per core up to eight: its React rules compile every component, most of its time.
set -euo pipefail
cd "$(dirname "$0")/../.."
threads=$(nproc)
[ "$threads" -le 8 ] || threads=8
exec web/node_modules/.bin/eslint --concurrency "$threads" --max-warnings 0 -c web/eslint.config.js web tools
