#!/usr/bin/env bash
# ESLint over the web client and the Node tools, with the settings in web/eslint.config.js.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec web/node_modules/.bin/eslint --max-warnings 0 -c web/eslint.config.js web tools
