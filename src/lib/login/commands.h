#pragma once
// The login window's three commands: `login_ui_ready`, `open_login_document` and
// `finish_app_login`. Each proves again that the call comes from the window "login", for the
// current trip, from the login's origin; none trusts the adapter script.
#include "src/lib/commands/registry.h"

namespace quorin::login_commands {

void register_commands(commands::Registry& registry);

}  // namespace quorin::login_commands
