#pragma once
// The attachment save command.
#include <string_view>

#include "src/downloads/disk.h"
#include "src/lib/commands/registry.h"

namespace quorin::downloads {

// Whether a page address is the shell's own application page; the shell's frame supplies it.
using PageCheck = bool (*)(std::string_view url);

// The saves go through `disk`.
void register_commands(commands::Registry& registry, PageCheck is_local_page, Disk& disk = system_disk());

}  // namespace quorin::downloads
