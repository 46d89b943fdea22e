#pragma once
// The page's "plugin:global-shortcut|*" commands over the process's global-shortcut plug-in; a
// registered shortcut reports {"id", "shortcut", "state": "Pressed" | "Released"} on the page's
// handler channel.
#include <expected>

#include "platform/shell/invocation.h"
#include "platform/shell/types.h"

namespace quorin::shell {

using ShortcutOutcome = std::expected<Json, std::string>;

ShortcutOutcome shortcut_register(const Invocation& invocation);
ShortcutOutcome shortcut_unregister(const Invocation& invocation);
ShortcutOutcome shortcut_unregister_all(const Invocation& invocation);
ShortcutOutcome shortcut_is_registered(const Invocation& invocation);

}  // namespace quorin::shell
