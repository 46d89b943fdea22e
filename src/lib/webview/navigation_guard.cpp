#include "src/lib/webview/navigation_guard.h"

#include "config/hosts.h"
#include "base/log.h"
#include "src/lib/login/flow.h"
#include "src/lib/webview/permissions.h"
#include "src/lib/windows/front.h"

namespace quorin {

namespace {

constexpr std::string_view main_label = "main";
constexpr std::string_view login_label = "login";
constexpr std::string_view viewer_label = "screen-viewer";
constexpr std::string_view blank_page = "about:blank";
constexpr std::string_view viewer_page = "about:blank#quorin-screen-viewer";

bool same_tuple_origin(const config::Url& a, const config::Url& b) {
  auto origin = config::origin_of(a);
  return origin != "null" && origin == config::origin_of(b);
}

}  // namespace

bool is_shell_page_url(std::string_view url) {
  auto parsed = config::parse_url(url);
  if (!parsed) return false;
  if (parsed->scheme == webview::local_build_url().scheme)
    return parsed->host && *parsed->host == *webview::local_build_url().host;
  if (parsed->scheme == "about") return url == blank_page;
  if (parsed->scheme == "blob") return !parsed->opaque_path ? false : is_shell_page_url(parsed->path);
  return false;
}

bool navigation_guard(shell::App& app, const std::string& label, const std::string& url) {
  if (label != main_label) return true;
  if (is_shell_page_url(url)) return true;
  auto parsed = config::parse_url(url);
  std::string scheme = parsed ? parsed->scheme : std::string();
  std::string host = parsed && parsed->host ? *parsed->host : std::string();
  log::to("app_lib")->warn("[окно] главное окно не уходит на {}://{}", scheme, host);
  if (scheme == "tel" || scheme == "http" || scheme == "https" || scheme == "mailto") {
    if (login_in_front(app)) return false;
    (void)app.open_external(url);
  }
  return false;
}

bool shell_navigation(shell::App& app, const std::string& label, const std::string& url) {
  if (label == main_label) return navigation_guard(app, label, url);
  if (label == login_label) {
    auto address = login::window_address(app);
    return address && login::navigation_filter(*address, url);
  }
  if (label == viewer_label) return screen_viewer::navigation_filter(url);
  return true;
}

// True: the request is taken, so neither the engine nor the system's handler opens anything.
bool refuse_new_window(const std::string&) { return true; }

namespace login {

bool navigation_filter(const config::Url& login_address, std::string_view url) {
  auto parsed = config::parse_url(url);
  if (!parsed) return false;
  if (!parsed->username.empty() || !parsed->password.empty()) return false;
  if (same_tuple_origin(*parsed, login_address)) return true;
  if (parsed->scheme != "https" || parsed->port.value_or(443) != 443 || !parsed->host) return false;
  return *parsed->host == config::hosts::game_store_host || *parsed->host == config::hosts::game_community_host;
}

}  // namespace login

namespace screen_viewer {

bool navigation_filter(std::string_view url) { return url == viewer_page || url == blank_page; }

}  // namespace screen_viewer

}  // namespace quorin
