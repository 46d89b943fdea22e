/*
 * Answers the overlay window's requests from an allow-list of stored files and turns the answer
 * into what the engine can take. serve_overlay_asset goes through label, method, address, path,
 * lookup and stored type, and the first that does not fit yields the default 404. deliverable then
 * reduces such a response to status, type and body, writing the policy into HTML. Nothing is
 * shared between requests.
 */
#include "src/overlay_host/scheme.h"

#include <array>

#include "config/hosts.h"
#include "platform/shell/policy_meta.h"
#include "src/lib/assets/resolver.h"

namespace quorin::overlay_host {

namespace {

constexpr std::array<std::string_view, 5> kRootFiles{"favicon.ico", "favicon-64.png", "theme-boot.js", "boot-guard.js",
                                                     "storage-shim.js"};

// Neither "%" nor a backslash is in the set, so a segment holding one is refused.
bool allowed_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// Split at "/": no empty, "." or ".." segment, and only the allowed bytes in each.
bool well_formed(std::string_view path) {
  // Each pass checks one segment and cuts it off with its slash: "assets/a.js" gives "assets",
  // then "a.js". A leading, doubled or trailing slash leaves an empty segment and fails.
  while (true) {
    const auto slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    if (segment.empty() || segment == "." || segment == "..") return false;
    for (char c : segment)
      if (!allowed_byte(c)) return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

// The two folders match by prefix, the root files by exact name. "index.html" is not listed,
// because overlay_path_allowed settles it together with its query.
bool listed(std::string_view path) {
  if (path.starts_with("assets/") || path.starts_with("fonts/")) return true;
  for (auto file : kRootFiles)
    if (path == file) return true;
  return false;
}

// Both views point into the request's address, so a Target must not outlive that string.
struct Target {
  std::string_view path;  // without the leading "/"
  std::optional<std::string_view> query;
};

// The path and query of an absolute address; none when the path does not begin with "/".
std::optional<Target> target_of(std::string_view url) {
  if (const auto scheme_end = url.find("://"); scheme_end != std::string_view::npos) {
    url.remove_prefix(scheme_end + 3);
    // With nothing after the host the search gives npos; the minimum keeps remove_prefix within
    // the view, which it requires.
    url.remove_prefix(std::min(url.find_first_of("/?#"), url.size()));
  }
  // The fragment goes first, so that a "?" behind the "#" is not taken for a query.
  url = url.substr(0, url.find('#'));
  std::optional<std::string_view> query;
  if (const auto mark = url.find('?'); mark != std::string_view::npos) {
    query = url.substr(mark + 1);
    url = url.substr(0, mark);
  }
  if (url.empty()) url = "/";
  if (!url.starts_with('/')) return std::nullopt;
  return Target{url.substr(1), query};
}

}  // namespace

std::string overlay_content_security_policy() {
  using namespace config::hosts;
  std::string policy =
      "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self'; img-src https://*.";
  policy.append(game_store_image_domain);
  for (auto host : {web_host, cdn_host, second_web_host}) policy.append(" https://").append(host);
  policy.append("; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
  return policy;
}

bool overlay_path_allowed(std::string_view path, const std::optional<std::string_view>& query) {
  // The page needs exactly this query; the other files are served with any query or none.
  if (path == "index.html") return query && *query == "overlay=1";
  // The engine may hand the path escaped: "%2e%2e" is checked as the ".." it stands for.
  return listed(path) && well_formed(path) && well_formed(assets::percent_decode_lossy(path));
}

OverlayResponse serve_overlay_asset(std::string_view webview_label, const shell::SchemeRequest& request,
                                    const FileLookup& lookup) {
  OverlayResponse refused;
  if (webview_label != kOverlayLabel || request.method != "GET") return refused;
  const auto target = target_of(request.url);
  if (!target || !overlay_path_allowed(target->path, target->query)) return refused;
  auto file = lookup("/" + std::string(target->path));
  if (!file) return refused;
  // Keeps index.html the only page: a listed path whose stored type is HTML is refused.
  if (target->path != "index.html" && file->content_type.starts_with("text/html")) return refused;
  OverlayResponse served{200,
                         {{"Content-Type", file->content_type},
                          {"Content-Security-Policy", overlay_content_security_policy()},
                          {"Permissions-Policy", std::string(kOverlayPermissionsPolicy)},
                          {"X-Content-Type-Options", "nosniff"}},
                         std::move(file->body)};
  return served;
}

shell::SchemeResponse deliverable(const OverlayResponse& response) {
  if (response.status != 200) return shell::SchemeResponse{404, "text/plain", {}};
  std::string content_type;
  std::string policy;
  for (const auto& [name, value] : response.headers) {
    if (name == "Content-Type") content_type = value;
    if (name == "Content-Security-Policy") policy = value;
  }
  // Only HTML has a place for the meta element, so other files leave without the policy.
  if (!content_type.starts_with("text/html")) return shell::SchemeResponse{200, content_type, response.body};
  std::string_view html(reinterpret_cast<const char*>(response.body.data()), response.body.size());
  auto page = shell::with_policy_meta(html, policy);
  if (content_type.find("charset") == std::string::npos) content_type += ";charset=utf-8";
  return shell::SchemeResponse{200, content_type, shell::Bytes(page.begin(), page.end())};
}

}  // namespace quorin::overlay_host
