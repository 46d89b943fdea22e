#pragma once
// The shell's stock permission groups: one "allow-…" permission per command and the stock
// default set of each group.
#include <string>
#include <string_view>
#include <vector>

#include "config/permission_group.h"

namespace quorin::config {

// "plugin:window|start_dragging" -> "allow-start-dragging".
std::string allow_permission_id(std::string_view command);

std::vector<PermissionGroup> shell_permission_groups();

}  // namespace quorin::config
