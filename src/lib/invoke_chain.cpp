#include "src/lib/invoke_chain.h"

#include "src/lib/login_commands.h"

namespace quorin {

// The command tables join here as their bodies are built; a name no table holds is not found.
bool invoke_chain(shell::Invocation& invocation) {
  if (invocation.app && login_commands::dispatch(*invocation.app, invocation)) return true;
  return false;
}

}  // namespace quorin
