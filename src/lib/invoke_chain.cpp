#include "src/lib/invoke_chain.h"

namespace quorin {

// The command tables join here as their bodies are built; a name no table holds is not found.
bool invoke_chain(shell::Invocation&) { return false; }

}  // namespace quorin
