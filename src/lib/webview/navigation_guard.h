#pragma once
// Where the shell's windows may go. The main window stays on the shell's own pages (web, mail and
// phone links go to the system's handler instead); the login window stays on its login origin and
// the game store's two sites; the screen viewer stays on its blank page.
#include <string>
#include <string_view>

#include "config/url.h"
#include "platform/shell/app.h"

namespace quorin {

// The shell's navigation hook, asked for every navigation of every window: the main window's
// guard, the login and screen-viewer filters; other windows are not restricted.
bool shell_navigation(shell::App& app, const std::string& label, const std::string& url);

// The main window's guard; true lets the navigation proceed. Other labels are allowed.
bool navigation_guard(shell::App& app, const std::string& label, const std::string& url);

// The shell's own pages: its scheme on "localhost", "about:blank", and blob addresses of those.
// The shell serves no "http" form of its pages, so no http or https address is one.
bool is_shell_page_url(std::string_view url);

// The new-window handler that refuses every pop-up: it takes the request and opens nothing.
bool refuse_new_window(const std::string& url);

namespace login {

// The login window's filter: no user info; the login address's origin, or the game store's store
// or community host over https on port 443.
bool navigation_filter(const config::Url& login_address, std::string_view url);

}  // namespace login

namespace screen_viewer {

// Only "about:blank#quorin-screen-viewer" or "about:blank".
bool navigation_filter(std::string_view url);

}  // namespace screen_viewer

}  // namespace quorin
