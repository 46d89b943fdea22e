#pragma once
// A development run may point the pages at a local stand-in of the service
// (QUORIN_SERVICE_ORIGIN=http://127.0.0.1:47180); without it the built-in service hosts hold.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::stand_in_service {

inline constexpr std::string_view variable = "QUORIN_SERVICE_ORIGIN";
// Where the login window signs in instead of the service's first sign-in origin.
inline constexpr std::string_view login_variable = "QUORIN_LOGIN_ORIGIN";

// The origin the variable names, serialised again from its parts; none when unset or when it is
// not a plain http or https origin (no user, path, query or fragment).
std::optional<std::string> origin_from(std::optional<std::string_view> value);
std::optional<std::string> origin_from_environment(std::string_view name = variable);

// Whether `url` lies on exactly `origin` (scheme, host and port).
bool same_origin(std::string_view url, std::string_view origin);

// The three commands the login window's pages may call: those its own permissions allow.
bool is_login_command(std::string_view command);

// Where the stand-in serves its GIF service, below its origin.
inline constexpr std::string_view gif_base_path = "/gif-service/api/v1";

// The policy with the origin (and its WebSocket form) added to "connect-src", and the origin to
// "img-src" and "media-src".
std::string allow_connections(std::string_view policy, std::string_view origin);

// The policy with the media rooms a development run names (QUORIN_MEDIA_HOSTS) added to
// "connect-src" in their https and wss forms, so that the page's own engine reaches them too; a
// name that is not a plain host, or host and port, is left out.
std::string allow_media_rooms(std::string_view policy, const std::vector<std::string>& hosts);

// The page script that names the origin and its GIF service to the web client before its own
// scripts run.
std::string page_script(std::string_view origin);

}  // namespace quorin::stand_in_service
