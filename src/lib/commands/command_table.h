#pragma once
// The program's commands as the two dispatchers list them: the media dispatcher's first, each in
// byte order. A name is served only once its body is registered; until then the shell answers it
// as not found.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "config/app_commands.h"

namespace quorin::commands {

using config::Dispatcher;
using config::ReplyPath;

struct CommandEntry {
  std::string_view name;
  Dispatcher dispatcher;
  ReplyPath path;
};

inline constexpr std::size_t kMediaCommands = static_cast<std::size_t>(
    std::ranges::count(config::kAppCommands, Dispatcher::media, &config::AppCommand::dispatcher));
inline constexpr std::size_t kMainCommands = config::kAppCommands.size() - kMediaCommands;

inline constexpr std::array<CommandEntry, config::kAppCommands.size()> kCommandTable = [] {
  std::array<CommandEntry, config::kAppCommands.size()> table{};
  std::ranges::transform(config::kAppCommands, table.begin(), [](const config::AppCommand& command) {
    return CommandEntry{command.name, command.dispatcher, command.path};
  });
  std::ranges::sort(table, [](const CommandEntry& a, const CommandEntry& b) {
    if (a.dispatcher != b.dispatcher) return a.dispatcher == Dispatcher::media;
    return a.name < b.name;
  });
  return table;
}();

// The entry of a name, or null when no dispatcher lists it.
constexpr const CommandEntry* find_command(std::string_view name) {
  for (const auto& entry : kCommandTable)
    if (entry.name == name) return &entry;
  return nullptr;
}

}  // namespace quorin::commands
