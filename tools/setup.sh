#!/usr/bin/env bash
# Installs what the build and the tests need; does nothing when everything is present.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t wanted < <(grep -v '^#' tools/debian-packages.txt | sed '/^$/d')
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

for dir in web tools/stand-service tools/stand-room tools/rnnoise; do
  [ -f "$dir/package-lock.json" ] || continue
  stamp="$dir/node_modules/.quorin-lock"
  if [ ! -f "$stamp" ] || ! cmp -s "$dir/package-lock.json" "$stamp"; then
    (cd "$dir" && npm ci --no-audit --no-fund)
    mkdir -p "$dir/node_modules" && cp "$dir/package-lock.json" "$stamp"
  fi
done

# The stand-in counts rights with the web client's own shared module, compiled for Node.
(cd tools/stand-service && npm run -s shared)
