#pragma once
// The login window: the service's own sign-in page in a window of its own, labelled "login",
// with the adapter script injected and a fresh random trip for every opening.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/app.h"
#include "src/lib/windows/state.h"

namespace quorin::login {

// The login origins, in order: the service's web host, its CDN host, its second web host, each
// "https://" and the host. QUORIN_LOGIN_ORIGIN, when set, stands in for the first (tests point it
// at a loopback stand-in of the sign-in page); its default is the built-in one.
std::vector<std::string> login_origins();

// The requested origin without trailing "/", when it is one of the login origins; else the first.
std::string choose_origin(std::string_view requested);

// 32 random bytes as 64 lower-case hex digits; none when the generator fails.
std::optional<std::string> draw_trip();

// Opens the login window for the requested origin, or raises the one that is shown. Runs on the
// main thread.
void open_login_window(shell::App& app, std::shared_ptr<Boot> boot, std::string_view requested_origin);

// After a sign-out: forgets the cookies of the login origins, so that the next login window starts
// with no service session. Not while a login is in progress, whose cookies are its own sign-in's.
// Runs on the main thread.
void forget_login_cookies(shell::App& app);

// The login window's page loads (the shell's page-load hook hands them over).
void on_page_load(shell::App& app, const shell::PageLoadEvent& event);

// The login window has gone (the shell's run event): reload or raise the main window.
void on_window_destroyed(shell::App& app);

}  // namespace quorin::login
