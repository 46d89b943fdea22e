#pragma once
// The browser engine's extra command line, kept in WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS: five
// flags the program needs are added when missing, one flag it forbids is removed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::browser_args {

inline constexpr std::string_view variable = "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";

// The value the variable must hold given what it holds now (none: unset). Invalid UTF-8 counts
// as empty.
std::string required_value(const std::optional<std::string>& current);

// Rewrites the variable when its value changes; returns the flags now in force.
std::vector<std::string> apply_to_environment();

// Splits on Unicode White_Space; empty tokens never appear.
std::vector<std::string> split_tokens(std::string_view text);

}  // namespace quorin::browser_args
