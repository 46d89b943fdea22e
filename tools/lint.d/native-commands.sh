#!/usr/bin/env bash
# Every native command the page may invoke (NATIVE_COMMANDS in web/src/services/bridge/nativeNames.ts)
# is a command row of config/app_commands.h: a name the shell does not serve fails here, not at run time.
set -euo pipefail
cd "$(dirname "$0")/../.."
page=web/src/services/bridge/nativeNames.ts
shell=config/app_commands.h
page_names=$(sed -n '/^export const NATIVE_COMMANDS = {/,/^}/p' "$page" | sed -nE "s/^ +'?([a-z0-9_]+)'?: .*/\1/p" | sort)
shell_names=$(sed -nE 's/^ *\{"([a-z0-9_]+)", Dispatcher::.*/\1/p' "$shell" | sort)
if [ -z "$page_names" ] || [ -z "$shell_names" ]; then
  echo "native-commands: no names read from $page or $shell (has its layout changed?)"
  exit 1
fi
missing=$(comm -23 <(echo "$page_names") <(echo "$shell_names"))
if [ -n "$missing" ]; then
  echo "page commands in $page that are no command row of $shell:"
  echo "$missing"
  exit 1
fi
