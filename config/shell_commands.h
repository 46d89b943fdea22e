#pragma once
// The shell's own commands, by permission group, under the names pages send them
// ("plugin:GROUP|command").
#include <span>
#include <string_view>

namespace quorin::config {

struct ShellCommandGroup {
  std::string_view key;                           // the permission group, "core:window"
  std::span<const std::string_view> default_set;  // the group's stock default set; empty: none
  std::span<const std::string_view> singles;      // the group's other commands
};

std::span<const ShellCommandGroup> shell_command_groups();

// Commands of the stock groups that no window is granted: the combined download-and-install, the
// process exit, revealing a file, and the global shortcuts (those serve native code only).
std::span<const std::string_view> ungranted_shell_commands();

}  // namespace quorin::config
