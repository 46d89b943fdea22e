#pragma once
// The program's own permission group: eight permissions over the program's 62 commands.
#include <string_view>

#include "config/permission_group.h"

namespace quorin::config {

inline constexpr std::string_view app_group_key = "__app-acl__";

PermissionGroup app_permission_group();

}  // namespace quorin::config
