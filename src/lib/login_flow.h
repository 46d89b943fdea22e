#pragma once
// The parts of the sign-in flow that the rest of the shell calls.
#include "platform/shell/app.h"

namespace quorin::login {

// Clears the login state, destroys the login window and reloads the main page.
void end_login(shell::App& app);

}  // namespace quorin::login
