#pragma once
// The page policy as a meta element: the engine's scheme handler cannot send response headers,
// so pages of the own origin carry their policy as the first child of <head>, before any script.
#include <string>
#include <string_view>

namespace quorin::shell {

// `html` with <meta http-equiv="Content-Security-Policy" content="..."> inserted as the first
// child of its <head> (after <html>, or at the start, when the page has no <head> tag).
std::string with_policy_meta(std::string_view html, std::string_view policy);

// Text safe inside a double-quoted attribute value.
std::string escape_attribute(std::string_view text);

}  // namespace quorin::shell
