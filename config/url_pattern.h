#pragma once
// Address patterns in the string syntax of the URL Pattern standard, the subset the access table
// uses: "scheme://host[:port][/path][?search][#hash]" where each component is literal text with '*'
// wildcards ("\" escapes the next character). Named groups, regular expressions, groups in braces
// and modifiers are not supported and fail to parse.
//
// Components the pattern leaves out are filled in as the standard's string form does: no user
// name or password, the scheme's default port, the path "/" for http(s)-like schemes; a left-out
// search or hash matches any. So "https://host" admits "https://host/" and "https://host/?a=1"
// but not "https://host/x", "https://u@host/" or "https://host:8443/".
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "config/url.h"

namespace quorin::config {

// Literal texts around '*': {"a", "b"} is "a*b"; one literal is an exact text.
struct ComponentPattern {
  std::vector<std::string> literals;
};

struct UrlPattern {
  std::string text;
  ComponentPattern protocol;
  ComponentPattern username;
  ComponentPattern password;
  ComponentPattern hostname;
  ComponentPattern port;
  ComponentPattern pathname;
  ComponentPattern search;
  ComponentPattern hash;
};

std::expected<UrlPattern, std::string> parse_url_pattern(std::string_view text);

// A host that is not ASCII never matches (see url.h).
bool url_pattern_match(const UrlPattern& pattern, const Url& url);

}  // namespace quorin::config
