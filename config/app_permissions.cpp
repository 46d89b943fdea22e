#include "config/app_permissions.h"

#include <string>
#include <utility>

#include "config/app_commands.h"

namespace quorin::config {

PermissionGroup app_permission_group() {
  PermissionGroup group;
  group.key = std::string(app_group_key);
  for (const auto& permission : kAppPermissions) {
    PermissionEntry entry;
    entry.identifier = std::string(permission.identifier);
    for (const auto& command : kAppCommands)
      if (command.allowed_by & permission.bit) entry.allow.emplace_back(command.name);
    std::string id = entry.identifier;
    group.permissions.emplace(std::move(id), std::move(entry));
  }
  return group;
}

}  // namespace quorin::config
