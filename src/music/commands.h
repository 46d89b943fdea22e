#pragma once
// The music preview commands of the settings page.
#include "src/lib/commands/registry.h"
#include "src/music/emitters.h"

namespace quorin::music {

void register_commands(commands::Registry& registry, PageCheck is_local_page);

}  // namespace quorin::music
