#pragma once
// What start-up builds the shell from, besides the embedded asset store: the configuration, the
// package information, the default window icon, the access authority and the shell's page scripts.
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "config/access_table.h"
#include "config/permission_group.h"
#include "config/shell_config.h"
#include "config/window_icon.h"

namespace quorin::config {

struct AccessAuthority {
  std::map<std::string, PermissionGroup> groups;  // by key: the program's own and the shell's
  AccessTable table;
};

struct StartupContext {
  ShellConfig config;
  PackageInfo package;
  WindowIcon default_window_icon;
  AccessAuthority access;
  // The shell's page-side interface scripts, in the order the pages run them: the shell's own,
  // then those of the plug-ins that have one.
  std::vector<std::string> global_scripts;
};

// Called once by start-up, on its context thread. An error (a fixed value or pattern that does not
// parse, a capability naming an unknown permission) ends start-up.
std::expected<StartupContext, std::string> build_context();

}  // namespace quorin::config
