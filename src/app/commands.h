#pragma once
// The shell's own command bodies: `open_logs_dir`.
#include "src/lib/commands/registry.h"

namespace quorin::app_commands {

void register_commands(commands::Registry& registry);

}  // namespace quorin::app_commands
