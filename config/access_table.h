#pragma once
// The command access table: for every command name the grants that admit it, by calling window
// and page origin. Built once at start-up from the permission groups and the capabilities.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/capabilities.h"
#include "config/command_scope.h"
#include "config/permission_group.h"
#include "config/url_pattern.h"
#include "config/wildcard.h"

namespace quorin::config {

// The page came from the application's own origin (the embedded asset store).
struct LocalOrigin {};
// The page's full address matches the pattern.
struct RemoteOrigin {
  UrlPattern pattern;
};
using OriginRule = std::variant<LocalOrigin, RemoteOrigin>;

struct AccessGrant {
  OriginRule origin;
  std::vector<WildcardPattern> windows;
  std::vector<WildcardPattern> webviews;
  std::optional<std::uint64_t> scope_id;
};

// The calling page as the shell knows it: one of its own pages, or a page at an address.
struct LocalPage {};
struct PageUrl {
  std::string_view url;
};
using CallerOrigin = std::variant<LocalPage, PageUrl>;

struct AccessTable {
  using Grants = std::map<std::string, std::vector<AccessGrant>, std::less<>>;
  Grants allowed;
  Grants denied;
  std::map<std::uint64_t, CommandScope> command_scopes;
  std::map<std::string, CommandScope, std::less<>> global_scopes;
  // The program brings its own permission group, so its commands pass the same check.
  bool app_acl = false;

  // The allowed grants of `command` that match the caller, in table order; empty: refused.
  std::vector<const AccessGrant*> grants_for(std::string_view command, std::string_view window_label,
                                             std::string_view webview_label, const CallerOrigin& origin) const;
  const CommandScope* scope(std::uint64_t id) const;
};

// Whether a grant admits a caller: its origin rule matches the page, and the window label or the
// webview label matches one of its patterns.
bool grant_matches(const AccessGrant& grant, std::string_view window_label, std::string_view webview_label,
                   const CallerOrigin& origin);

// Fails when a capability names a group or permission that does not exist, or a pattern does not
// parse.
std::expected<AccessTable, std::string> resolve_access_table(const std::vector<PermissionGroup>& groups,
                                                             const std::vector<Capability>& capabilities);

}  // namespace quorin::config
