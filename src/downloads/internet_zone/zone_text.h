#pragma once
// The zone text of a saved file: the four lines written with it, and the check after the
// attachment policy ran, which may have rewritten them.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::internet_zone {

inline constexpr std::size_t zone_text_limit = 8192;

// "[ZoneTransfer]", "ZoneId=3", "ReferrerUrl=about:internet", "HostUrl=" + the address; CR LF each.
std::string zone_text(std::string_view zone_url);

// What the mark needs after the check: nothing (none), or the text to write. A text that is not
// a zone mark of the internet or restricted zone is an error.
std::expected<std::optional<std::string>, std::string> confirm_zone_text(const std::optional<std::string>& current,
                                                                         std::string_view zone_url);

}  // namespace quorin::internet_zone
