#pragma once
// Which program a process runs, as the overlay host recognises a foreground game: its start time,
// pid and lower-cased image name, cached by (start time, pid) so a process seen again is not read again.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/desktop/game_desktop.h"

namespace quorin::games {

struct ProcessIdentity {
  std::uint64_t started = 0;
  std::uint32_t pid = 0;
  std::string exe;
  bool operator==(const ProcessIdentity&) const = default;
};

// Emptied when it would hold more than 64 entries.
using ProcessCache = std::map<std::pair<std::uint64_t, std::uint32_t>, std::string>;

// None for pid 0, the program's own pid, or a process that cannot be read.
std::optional<ProcessIdentity> inspect_process(desktop::GameDesktop& desktop, std::uint32_t pid, ProcessCache& cache);

// The full Unicode lower-case mapping of a UTF-8 text.
std::string lower_case(std::string_view text);

}  // namespace quorin::games
