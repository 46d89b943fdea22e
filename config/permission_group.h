#pragma once
// Permission groups: named permissions, each allowing (or denying) a list of commands, which the
// capabilities grant to windows by identifier.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace quorin::config {

using Json = nlohmann::ordered_json;

struct PermissionEntry {
  std::string identifier;
  std::vector<std::string> allow;  // command names, in order
  std::vector<std::string> deny;
  std::optional<std::string> description;
  std::optional<std::vector<Json>> scope_allow;
  std::optional<std::vector<Json>> scope_deny;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint32_t> version;  // positive when present
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;  // permission identifiers of the same group
};

struct PermissionGroup {
  std::string key;
  std::optional<PermissionSet> default_set;
  std::map<std::string, PermissionEntry> permissions;  // by identifier
  std::map<std::string, PermissionSet> sets;
  std::optional<Json> global_scope_schema;
};

}  // namespace quorin::config
