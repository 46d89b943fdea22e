#pragma once
// The check the shell applies to every command call from a page, before any handler runs.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "config/access_table.h"

namespace quorin::config {

// The shell's internal command by which a page fetches what a channel sent it (screen frames,
// screen sound, update progress); never refused.
inline constexpr std::string_view channel_fetch_command = "plugin:__channel__|fetch";

// "Command {command} not allowed by ACL".
std::string acl_refusal(std::string_view command);

// Admits a call with its matching grants (none for the channel fetch), or refuses it with the
// refusal text.
std::expected<std::vector<const AccessGrant*>, std::string> admit_call(const AccessTable& table,
                                                                       std::string_view command,
                                                                       std::string_view window_label,
                                                                       std::string_view webview_label,
                                                                       const CallerOrigin& origin);

}  // namespace quorin::config
