#include "config/access_check.h"

#include <algorithm>

namespace quorin::config {

std::string acl_refusal(std::string_view command) { return "Command " + std::string(command) + " not allowed by ACL"; }

std::expected<std::vector<const AccessGrant*>, std::string> admit_call(const AccessTable& table,
                                                                       std::string_view command,
                                                                       std::string_view window_label,
                                                                       std::string_view webview_label,
                                                                       const CallerOrigin& origin) {
  if (command == channel_fetch_command) return std::vector<const AccessGrant*>{};
  if (auto denied = table.denied.find(command); denied != table.denied.end()) {
    bool hit = std::ranges::any_of(denied->second, [&](const AccessGrant& grant) {
      return grant_matches(grant, window_label, webview_label, origin);
    });
    if (hit) return std::unexpected(acl_refusal(command));
  }
  auto grants = table.grants_for(command, window_label, webview_label, origin);
  if (grants.empty()) return std::unexpected(acl_refusal(command));
  return grants;
}

}  // namespace quorin::config
