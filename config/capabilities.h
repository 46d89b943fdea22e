#pragma once
// The capabilities of the configuration: which windows, showing pages of which origin, receive
// which permissions.
#include <optional>
#include <string>
#include <vector>

#include "config/command_scope.h"

namespace quorin::config {

struct PermissionRef {
  std::string group;       // a permission group's key
  std::string permission;  // an identifier in that group, or "default" for its default set
  std::optional<CommandScope> scope;
};

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;      // window label patterns
  std::vector<std::string> remote_urls;  // URL patterns; none: the application's own pages only
  std::vector<PermissionRef> permissions;
};

std::vector<Capability> app_capabilities();

}  // namespace quorin::config
