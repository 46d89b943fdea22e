#pragma once
// The managed updater's commands: check, download, install, cancel and the three status answers.
#include "src/lib/commands/registry.h"
#include "src/managed_update/environment.h"

namespace quorin::managed_update {

void register_commands(commands::Registry& registry, Environment environment);

}  // namespace quorin::managed_update
