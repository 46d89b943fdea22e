#pragma once
// The sign-in flow's steps on `LoginState` that the rest of the shell calls: ending a login,
// completing one with its token, and the tests of the login's origin.
#include <optional>
#include <string>
#include <string_view>

#include "config/url.h"
#include "platform/shell/app.h"
#include "src/lib/windows/state.h"

namespace quorin::login {

// Clears the login state, destroys the login window and reloads the main page.
void end_login(shell::App& app);

// Clears the state when `trip` is non-empty and is the current login's.
void clear_if_current(LoginState& state, std::string_view trip);

// True while a login is in progress and `origin` is its origin byte for byte.
bool is_login_origin(LoginState& state, std::string_view origin);

// The address the existing login window was opened at; none without one.
std::optional<config::Url> window_address(shell::App& app);

// Stores the token of an accepted `finish_app_login` (the state still holds `trip` with
// `finished` set), clears the login, asks for the main page's reload and destroys the login
// window. False, with `finished` cleared again, when the token could not be stored.
bool complete_login(shell::App& app, const std::string& login_window, const std::string& trip,
                    const std::string& token);

}  // namespace quorin::login
