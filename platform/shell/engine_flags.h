#pragma once
// The browser engine's command line comes from an environment variable; the shell adds its flags
// to what is there without disturbing it.
#include <span>
#include <string>
#include <string_view>

namespace quorin::shell {

// `current` with every flag that is not already one of its whitespace-separated tokens
// appended, separated by single spaces; `current` itself is kept as it is.
std::string merge_engine_flags(std::string_view current, std::span<const std::string> flags);

}  // namespace quorin::shell
