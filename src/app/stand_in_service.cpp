#include "src/app/stand_in_service.h"

#include <algorithm>
#include <cstdlib>

#include "base/json.h"

#include "config/app_commands.h"
#include "config/url.h"

namespace quorin::stand_in_service {

std::optional<std::string> origin_from(std::optional<std::string_view> value) {
  if (!value || value->empty()) return std::nullopt;
  auto url = config::parse_url(*value);
  if (!url || (url->scheme != "http" && url->scheme != "https") || !url->host || !config::is_ascii_host(*url) ||
      !url->username.empty() || !url->password.empty() || (url->path != "/" && !url->path.empty()) || url->query ||
      url->fragment)
    return std::nullopt;
  return config::origin_of(*url);
}

std::optional<std::string> origin_from_environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return origin_from(value ? std::optional<std::string_view>(value) : std::nullopt);
}

bool same_origin(std::string_view url, std::string_view origin) {
  auto parsed = config::parse_url(url);
  return parsed && parsed->host && parsed->username.empty() && parsed->password.empty() &&
         config::origin_of(*parsed) == origin;
}

bool is_login_command(std::string_view command) {
  constexpr config::AppPermissions login_permissions =
      config::allow_finish_app_login | config::allow_login_ui_ready | config::allow_open_login_document;
  return std::ranges::any_of(config::kAppCommands, [command](const config::AppCommand& entry) {
    return entry.name == command && (entry.allowed_by & login_permissions) != 0;
  });
}

namespace {

// The policy with `sources` appended to one directive; a policy without it is left as it is.
std::string add_sources(std::string policy, std::string_view directive, std::string_view sources) {
  const auto at = policy.find(directive);
  if (at == std::string::npos) return policy;
  auto end = policy.find(';', at);
  if (end == std::string::npos) end = policy.size();
  policy.insert(end, " " + std::string(sources));
  return policy;
}

}  // namespace

std::string allow_connections(std::string_view policy, std::string_view origin) {
  const std::string socket =
      (origin.starts_with("https:") ? "wss" : "ws") + std::string(origin.substr(origin.find(':')));
  std::string out = add_sources(std::string(policy), "connect-src", std::string(origin) + " " + socket);
  // The stand-in's GIF service serves its own pictures and clips.
  out = add_sources(std::move(out), "img-src", origin);
  return add_sources(std::move(out), "media-src", origin);
}

std::string allow_media_rooms(std::string_view policy, const std::vector<std::string>& hosts) {
  const auto plain = [](std::string_view host) {
    const auto colon = host.find(':');
    const auto name = host.substr(0, colon);
    const auto port = colon == std::string_view::npos ? std::string_view{} : host.substr(colon + 1);
    const auto name_char = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return !name.empty() && std::ranges::all_of(name, name_char) &&
           (colon == std::string_view::npos || (!port.empty() && port.size() <= 5 && std::ranges::all_of(port, digit)));
  };
  std::string sources;
  for (const auto& host : hosts) {
    if (!plain(host)) continue;
    if (!sources.empty()) sources += ' ';
    sources += "https://" + host + " wss://" + host;
  }
  return sources.empty() ? std::string(policy) : add_sources(std::string(policy), "connect-src", sources);
}

std::string page_script(std::string_view origin) {
  const nlohmann::json origins = nlohmann::json::array({std::string(origin)});
  const nlohmann::json gif_base = std::string(origin) + std::string(gif_base_path);
  return "Object.defineProperty(window, '__QUORIN_SHELL_SERVICE_ORIGINS__', {value: Object.freeze(" + origins.dump() +
         ")});Object.defineProperty(window, '__QUORIN_GIF_SERVICE__', {value: " + gif_base.dump() + "});";
}

}  // namespace quorin::stand_in_service
