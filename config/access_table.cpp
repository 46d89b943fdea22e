#include "config/access_table.h"

#include <algorithm>
#include <type_traits>

namespace quorin::config {
namespace {

// The caller's address, parsed once per check.
struct Caller {
  bool local = false;
  std::optional<Url> url;
};

Caller read_caller(const CallerOrigin& origin) {
  if (std::holds_alternative<LocalPage>(origin)) return {true, std::nullopt};
  auto url = parse_url(std::get<PageUrl>(origin).url);
  return {false, url ? std::optional<Url>(std::move(*url)) : std::nullopt};
}

bool any_label_matches(const std::vector<WildcardPattern>& patterns, std::string_view label) {
  return std::ranges::any_of(patterns, [label](const WildcardPattern& p) { return wildcard_match(p, label); });
}

bool matches(const AccessGrant& grant, std::string_view window, std::string_view webview, const Caller& caller) {
  bool origin_ok = std::visit(
      [&caller](const auto& rule) {
        if constexpr (std::is_same_v<std::decay_t<decltype(rule)>, LocalOrigin>) {
          return caller.local;
        } else {
          return !caller.local && caller.url && url_pattern_match(rule.pattern, *caller.url);
        }
      },
      grant.origin);
  return origin_ok && (any_label_matches(grant.windows, window) || any_label_matches(grant.webviews, webview));
}

const PermissionGroup* find_group(const std::vector<PermissionGroup>& groups, std::string_view key) {
  auto it = std::ranges::find(groups, key, &PermissionGroup::key);
  return it == groups.end() ? nullptr : &*it;
}

std::expected<std::vector<const PermissionEntry*>, std::string> resolve_ref(const std::vector<PermissionGroup>& groups,
                                                                            const PermissionRef& ref) {
  const PermissionGroup* group = find_group(groups, ref.group);
  if (!group) return std::unexpected("unknown permission group \"" + ref.group + "\"");
  std::vector<std::string> ids;
  if (ref.permission == "default") {
    if (!group->default_set) return std::unexpected("permission group \"" + ref.group + "\" has no default set");
    ids = group->default_set->permissions;
  } else {
    ids = {ref.permission};
  }
  std::vector<const PermissionEntry*> entries;
  for (const auto& id : ids) {
    auto it = group->permissions.find(id);
    if (it == group->permissions.end()) return std::unexpected("unknown permission \"" + ref.group + ":" + id + "\"");
    entries.push_back(&it->second);
  }
  return entries;
}

}  // namespace

bool grant_matches(const AccessGrant& grant, std::string_view window_label, std::string_view webview_label,
                   const CallerOrigin& origin) {
  return matches(grant, window_label, webview_label, read_caller(origin));
}

std::vector<const AccessGrant*> AccessTable::grants_for(std::string_view command, std::string_view window_label,
                                                        std::string_view webview_label,
                                                        const CallerOrigin& origin) const {
  std::vector<const AccessGrant*> out;
  auto it = allowed.find(command);
  if (it == allowed.end()) return out;
  Caller caller = read_caller(origin);
  for (const AccessGrant& grant : it->second) {
    if (matches(grant, window_label, webview_label, caller)) out.push_back(&grant);
  }
  return out;
}

const CommandScope* AccessTable::scope(std::uint64_t id) const {
  auto it = command_scopes.find(id);
  return it == command_scopes.end() ? nullptr : &it->second;
}

std::expected<AccessTable, std::string> resolve_access_table(const std::vector<PermissionGroup>& groups,
                                                             const std::vector<Capability>& capabilities) {
  AccessTable table;
  table.app_acl = true;
  std::uint64_t next_scope = 1;

  for (const Capability& capability : capabilities) {
    std::vector<WildcardPattern> windows;
    for (const auto& label : capability.windows) {
      auto pattern = parse_wildcard(label);
      if (!pattern) return std::unexpected("capability \"" + capability.identifier + "\": " + pattern.error());
      windows.push_back(std::move(*pattern));
    }
    std::vector<OriginRule> origins;
    if (capability.remote_urls.empty()) origins.emplace_back(LocalOrigin{});
    for (const auto& text : capability.remote_urls) {
      auto pattern = parse_url_pattern(text);
      if (!pattern) return std::unexpected("capability \"" + capability.identifier + "\": " + pattern.error());
      origins.emplace_back(RemoteOrigin{std::move(*pattern)});
    }

    for (const PermissionRef& ref : capability.permissions) {
      auto entries = resolve_ref(groups, ref);
      if (!entries) return std::unexpected("capability \"" + capability.identifier + "\": " + entries.error());
      std::optional<std::uint64_t> scope_id;
      if (ref.scope) {
        scope_id = next_scope++;
        table.command_scopes.emplace(*scope_id, *ref.scope);
      }
      for (const PermissionEntry* entry : *entries) {
        // Scope values of a permission itself are not carried into grants; granting one that has
        // them would silently widen or lose them, so it is a fault of the configuration.
        if (entry->scope_allow || entry->scope_deny) {
          return std::unexpected("capability \"" + capability.identifier + "\": permission \"" + ref.group + ":" +
                                 entry->identifier + "\" carries scope values");
        }
        auto add = [&](AccessTable::Grants& map, const std::vector<std::string>& commands) {
          for (const auto& command : commands) {
            auto& grants = map[command];
            for (const auto& origin : origins) grants.push_back(AccessGrant{origin, windows, {}, scope_id});
          }
        };
        add(table.allowed, entry->allow);
        add(table.denied, entry->deny);
      }
    }
  }
  return table;
}

}  // namespace quorin::config
