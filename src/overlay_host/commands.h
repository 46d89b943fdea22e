#pragma once
// The main page's `overlay_push`: its snapshot into the overlay host's inbox.
#include <string_view>

#include "src/lib/commands/registry.h"

namespace quorin::overlay_host {

// Whether an address lies on the shell's local build origin.
using PageCheck = bool (*)(std::string_view url);

void register_commands(commands::Registry& registry, PageCheck is_local_page);

}  // namespace quorin::overlay_host
