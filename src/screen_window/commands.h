#pragma once
// The main page's commands on the pop-out viewer: close, resize and control.
#include "src/lib/commands/registry.h"

namespace quorin::screen_window {

void register_commands(commands::Registry& registry);

}  // namespace quorin::screen_window
