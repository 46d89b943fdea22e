#pragma once
// The address a saved file is marked as coming from.
#include <optional>
#include <string>
#include <string_view>

namespace quorin::internet_zone {

inline constexpr std::string_view unknown_source = "about:internet";

// An http or https source as its origin and path (no user, query or fragment); anything else,
// or a result of 2084 bytes or more, is "about:internet".
std::string zone_source_url(std::optional<std::string_view> value);

}  // namespace quorin::internet_zone
