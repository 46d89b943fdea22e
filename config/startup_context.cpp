#include "config/startup_context.h"

#include <utility>

#include "config/app_permissions.h"
#include "config/capabilities.h"
#include "config/shell_permissions.h"

namespace quorin::config {

std::expected<StartupContext, std::string> build_context() {
  auto config = shell_config();
  if (!config) return std::unexpected(config.error());
  auto package = package_info(*config);
  if (!package) return std::unexpected(package.error());

  std::vector<PermissionGroup> groups = shell_permission_groups();
  groups.push_back(app_permission_group());
  auto table = resolve_access_table(groups, app_capabilities());
  if (!table) return std::unexpected(table.error());

  AccessAuthority access;
  for (auto& group : groups) {
    std::string key = group.key;
    access.groups.emplace(std::move(key), std::move(group));
  }
  access.table = std::move(*table);

  return StartupContext{std::move(*config),
                        std::move(*package),
                        default_window_icon(),
                        std::move(access),
                        {"core", "global-shortcut", "log", "notification", "opener", "process", "updater"}};
}

}  // namespace quorin::config
