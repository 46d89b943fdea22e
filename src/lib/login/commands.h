#pragma once
// The login window's three commands: `login_ui_ready`, `open_login_document` and
// `finish_app_login`. Each proves again that the call comes from the window "login", for the
// current trip, from the login's origin; none trusts the adapter script.
#include "platform/shell/app.h"
#include "platform/shell/invocation.h"

namespace quorin::login_commands {

// True when the name is one of the three (the call is then answered, now or by a task).
bool dispatch(shell::App& app, shell::Invocation& invocation);

}  // namespace quorin::login_commands
