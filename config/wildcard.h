#pragma once
// Shell-style wildcard patterns for window and webview labels: '*' any run of characters, '?' one
// character, "[abc]", "[a-z]" and "[!a-z]" one character of (or not of) a class. Everything else
// matches itself, letter case included; a pattern matches the whole label or nothing.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::config {

struct WildcardPattern {
  struct Range {
    char first;
    char last;
  };
  struct Token {
    enum class Kind { literal, any_one, any_run, one_of, none_of } kind;
    char literal = 0;
    std::vector<Range> ranges;
  };
  std::string text;
  std::vector<Token> tokens;
};

// Fails on an unclosed class or a reversed range.
std::expected<WildcardPattern, std::string> parse_wildcard(std::string_view text);

bool wildcard_match(const WildcardPattern& pattern, std::string_view label);

}  // namespace quorin::config
