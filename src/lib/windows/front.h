#pragma once
// Which window stands in front: the login window while a login is shown, else the main window;
// and the offline page that replaces the main window when no page comes up.
#include "platform/shell/app.h"

namespace quorin {

// True when a window "login" exists and "main" is missing, hidden or cannot be asked.
bool login_in_front(shell::App& app);

void raise_main_window(shell::App& app);
void reload_main_window(shell::App& app);
void focus_login_or_main(shell::App& app);
void show_offline_page(shell::App& app);

namespace login {
using quorin::focus_login_or_main;
using quorin::login_in_front;
}  // namespace login

}  // namespace quorin
