#pragma once
// The text the media-room client is shown of a refusing answer's body: at most 1024 bytes of
// UTF-8, the request's credentials replaced, control characters turned into spaces.
#include <string>
#include <string_view>
#include <vector>

namespace quorin::native_http {

inline constexpr std::size_t error_text_limit = 1024;
inline constexpr char credential_replacement[] = "[credential redacted]";

std::string redact_error_body(std::string_view bytes, const std::vector<std::string>& credentials);

}  // namespace quorin::native_http
