#include "src/lib/webview/permissions.h"

#include <cstdio>
#include <cstdlib>

#include "src/lib/windows/local_origin.h"
#include "src/lib/login/flow.h"

namespace quorin::webview {

namespace {

// Origin equality of the URL Standard: opaque origins equal only themselves, so two of them
// never compare equal here.
bool same_origin(const config::Url& a, const config::Url& b) {
  auto origin = config::origin_of(a);
  return origin != "null" && origin == config::origin_of(b);
}

}  // namespace

const config::Url& local_build_url() {
  static const config::Url url = [] {
    auto parsed = config::parse_url(local_build_address);
    if (!parsed || !parsed->host) {
      std::fprintf(stderr, "адрес местной сборки — константа, разбирается всегда\n");
      std::abort();
    }
    return *parsed;
  }();
  return url;
}

bool is_local_build_url(const config::Url& url) {
  const auto& local = local_build_url();
  auto port_of = [](const config::Url& u) { return u.port ? u.port : config::default_port(u.scheme); };
  return url.scheme == local.scheme && url.host == local.host && port_of(url) == port_of(local) &&
         url.username.empty() && url.password.empty();
}

bool is_local_build_url(std::string_view url) {
  auto parsed = config::parse_url(url);
  return parsed && is_local_build_url(*parsed);
}

bool capture_allowed(std::string_view label, const std::optional<config::Url>& page,
                     const std::optional<config::Url>& request) {
  return label == "main" && page && is_local_build_url(*page) && request && is_local_build_url(*request);
}

bool clipboard_read_allowed(LoginState& login, std::string_view label, bool user_initiated,
                            const std::optional<config::Url>& page, const std::optional<config::Url>& request) {
  if (!user_initiated) return false;
  if (label == "main") return capture_allowed(label, page, request);
  if (label != "login") return false;
  return page && request && request->scheme == "https" && same_origin(*page, *request) && request->username.empty() &&
         request->password.empty() && login::is_login_origin(login, config::origin_of(*request));
}

}  // namespace quorin::webview
