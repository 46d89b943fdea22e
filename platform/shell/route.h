#pragma once
// The road of one page call inside the shell, shared by both hosts: the access check, then the
// shell's own plug-in commands, then the program's handler; the shell answers with its own texts
// ("Command {command} not allowed by ACL", "Command {command} not found") where nothing else does.
#include <functional>

#include "platform/shell/invocation.h"
#include "platform/shell/spec.h"

namespace quorin::shell {

// Serves a "plugin:..." command of the host; false when the host has no such command.
using PluginCommands = std::function<bool(Invocation&)>;

void route_invocation(const ShellSpec& spec, Invocation& invocation, const PluginCommands& plugins);

}  // namespace quorin::shell
