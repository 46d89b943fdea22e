#include "config/shell_permissions.h"

#include <algorithm>

#include "config/shell_commands.h"

namespace quorin::config {
namespace {

// The opener's stock address list, part of its default set and therefore not granted here.
PermissionEntry opener_default_urls() {
  PermissionEntry entry;
  entry.identifier = "allow-default-urls";
  entry.description = "Opens mail, telephone and web links.";
  entry.scope_allow = std::vector<Json>{Json{{"url", "mailto:*"}}, Json{{"url", "tel:*"}}, Json{{"url", "http://*"}},
                                        Json{{"url", "https://*"}}};
  return entry;
}

}  // namespace

std::string allow_permission_id(std::string_view command) {
  auto bar = command.find('|');
  std::string name(bar == std::string_view::npos ? command : command.substr(bar + 1));
  std::ranges::replace(name, '_', '-');
  return "allow-" + name;
}

std::vector<PermissionGroup> shell_permission_groups() {
  std::vector<PermissionGroup> out;
  for (const ShellCommandGroup& commands : shell_command_groups()) {
    PermissionGroup group;
    group.key = std::string(commands.key);
    auto add = [&group](std::string_view command) {
      PermissionEntry entry;
      entry.identifier = allow_permission_id(command);
      entry.allow = {std::string(command)};
      std::string id = entry.identifier;
      group.permissions.emplace(std::move(id), std::move(entry));
    };
    for (auto command : commands.default_set) add(command);
    for (auto command : commands.singles) add(command);
    if (!commands.default_set.empty()) {
      PermissionSet set{"default", "The group's stock commands.", {}};
      for (auto command : commands.default_set) set.permissions.push_back(allow_permission_id(command));
      if (group.key == "opener") {
        PermissionEntry urls = opener_default_urls();
        set.permissions.push_back(urls.identifier);
        group.permissions.emplace(urls.identifier, std::move(urls));
      }
      group.default_set = std::move(set);
    }
    out.push_back(std::move(group));
  }
  return out;
}

}  // namespace quorin::config
