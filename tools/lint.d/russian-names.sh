#!/usr/bin/env bash
# Cyrillic names in web/src (identifiers and data-* attributes) are only the service's own, listed in
# russian-names.txt; everything else is named in English. The rule first shows it catches a planted
# name and passes over texts, comments and JSX text.
set -euo pipefail
cd "$(dirname "$0")/../.."
lister=tools/lint.d/russian_names.mjs
planted="$(mktemp -d)"
trap 'rm -rf "$planted"' EXIT
mkdir "$planted/caught" "$planted/passed"
printf '%s\n' 'const тест = 1;' 'export const planted = тест;' >"$planted/caught/planted.ts"
printf '%s\n' '.x[data-тест] { color: red }' >"$planted/caught/planted.css"
printf '%s\n' 'export const Marked = () => <b data-тест="" />;' >"$planted/caught/marked.tsx"
printf '%s\n' "// тест" "export const planted = 'тест [не селектор]';" 'export const Shown = () => <b title="тест">тест</b>;' >"$planted/passed/planted.tsx"
caught="$(node "$lister" "$planted/caught" || true)"
for name in 'planted.ts:1: тест' 'planted.css:1: data-тест' 'marked.tsx:1: data-тест'; do
  grep -qF "$name" <<<"$caught" || { echo "the Cyrillic-name check let a planted name pass: $name"; exit 1; }
done
node "$lister" "$planted/passed" >/dev/null || { echo "the Cyrillic-name check took a text or comment for a name"; exit 1; }
exec node "$lister"
