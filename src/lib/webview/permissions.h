#pragma once
// What the browser engine may grant a page by itself: the microphone and camera only to the
// main window on the shell's own pages, clipboard reads only on a user's gesture in the main
// window's own pages or on the login window's login origin; other kinds are the engine's.
#include <optional>
#include <string_view>

#include "config/url.h"
#include "src/lib/windows/state.h"

namespace quorin::webview {

// The address to which the main window returns: the shell's own origin at its root.
const config::Url& local_build_url();

// Same scheme, host and port as the local build address, and no user name or password; path,
// query and fragment are not compared.
bool is_local_build_url(const config::Url& url);
bool is_local_build_url(std::string_view url);

bool capture_allowed(std::string_view label, const std::optional<config::Url>& page,
                     const std::optional<config::Url>& request);

bool clipboard_read_allowed(LoginState& login, std::string_view label, bool user_initiated,
                            const std::optional<config::Url>& page, const std::optional<config::Url>& request);

}  // namespace quorin::webview
