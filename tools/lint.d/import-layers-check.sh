#!/usr/bin/env bash
# The web layer rules catch what they forbid: a copy of web/src with one upward import planted per
# rule must fail import-cycles.sh's check under each rule's name; so must a circle closed by a lazy
# import().
set -euo pipefail
web="$(cd "$(dirname "$0")/../../web" && pwd)"
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
cp -r "$web/src" "$web/.dependency-cruiser.cjs" "$web/tsconfig.json" "$copy/"
ln -s "$web/node_modules" "$copy/node_modules"
plant() { printf '%s\n' "$2" >"$copy/src/$1"; }
plant shared/plantedUp.ts "import '../services/api/apiClient';"
plant services/plantedUp.ts "import '../store';"
plant store/plantedUp.ts "import '../kit/Avatar';"
plant kit/plantedUp.ts "import '../window/guildWindows';"
plant window/plantedUp.ts "import '../features/chat';"
plant features/home/plantedUp.ts "import '../chat/rows/useAuthor';"
plant features/chat/plantedUp.ts "import '../../app/chunkTable';"
plant store/core/plantedCircle.ts "import './plantedLate';"
plant store/core/plantedLate.ts "export const late = () => import('./plantedCircle');"
cd "$copy"
found="$(npx --no-install depcruise src --config .dependency-cruiser.cjs --output-type err 2>&1 || true)"
status=0
for rule in shared-below-services services-below-store store-below-kit kit-below-window window-below-features feature-public-face app-on-top; do
  grep -q "error $rule: src/.*plantedUp.ts" <<<"$found" || { echo "rule $rule let its planted import pass"; status=1; }
done
grep -q "error no-value-cycle: src/store/core/planted" <<<"$found" || { echo "rule no-value-cycle let a circle through import() pass"; status=1; }
exit $status
