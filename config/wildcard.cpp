/*
 * Compiles a label pattern into a flat list of tokens and matches labels against it without
 * recursion. parse_wildcard merges adjacent stars and stores classes as ranges; wildcard_match
 * walks tokens and label together and goes back to the latest star on a mismatch.
 */
#include "config/wildcard.h"

#include <algorithm>

namespace quorin::config {
namespace {

using Token = WildcardPattern::Token;

bool token_matches(const Token& token, char c) {
  switch (token.kind) {
    case Token::Kind::literal:
      return token.literal == c;
    case Token::Kind::any_one:
      return true;
    // wildcard_match handles stars before it calls this, since a star may take any number of
    // characters.
    case Token::Kind::any_run:
      return false;
    case Token::Kind::one_of:
    case Token::Kind::none_of: {
      bool in = std::ranges::any_of(token.ranges,
                                    [c](const WildcardPattern::Range& r) { return r.first <= c && c <= r.last; });
      // For "[!a-z]" and 'q', in is true but the kind is none_of, so the result is false; '5'
      // gives true.
      return in == (token.kind == Token::Kind::one_of);
    }
  }
  return false;
}

}  // namespace

std::expected<WildcardPattern, std::string> parse_wildcard(std::string_view text) {
  WildcardPattern pattern{std::string(text), {}};
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '*') {
      // A run of stars is one star.
      if (pattern.tokens.empty() || pattern.tokens.back().kind != Token::Kind::any_run) {
        pattern.tokens.push_back({Token::Kind::any_run});
      }
    } else if (c == '?') {
      pattern.tokens.push_back({Token::Kind::any_one});
    } else if (c == '[') {
      Token token{Token::Kind::one_of};
      std::size_t j = i + 1;
      if (j < text.size() && (text[j] == '!' || text[j] == '^')) {
        token.kind = Token::Kind::none_of;
        ++j;
      }
      // A ']' right after the opening is a member, not the end.
      std::size_t first = j;
      while (j < text.size() && (text[j] != ']' || j == first)) {
        char low = text[j];
        // A '-' right before the closing ']' is a plain member: "[a-]" holds 'a' and '-'.
        if (j + 2 < text.size() && text[j + 1] == '-' && text[j + 2] != ']') {
          char high = text[j + 2];
          if (high < low) return std::unexpected("reversed range in window pattern \"" + pattern.text + "\"");
          token.ranges.push_back({low, high});
          j += 3;
        } else {
          token.ranges.push_back({low, low});
          ++j;
        }
      }
      if (j >= text.size()) return std::unexpected("unclosed class in window pattern \"" + pattern.text + "\"");
      pattern.tokens.push_back(std::move(token));
      // j is at the closing ']', which the loop's own increment then passes.
      i = j;
    } else {
      pattern.tokens.push_back({Token::Kind::literal, c});
    }
  }
  return pattern;
}

bool wildcard_match(const WildcardPattern& pattern, std::string_view label) {
  const auto& tokens = pattern.tokens;
  std::size_t t = 0;
  std::size_t s = 0;
  // Where to resume after the last star: the token after it and the label position it covers up to.
  std::size_t star_token = tokens.size();
  std::size_t star_label = 0;
  while (s < label.size()) {
    if (t < tokens.size() && tokens[t].kind == Token::Kind::any_run) {
      // The star first covers nothing; each later mismatch lets it take one more character.
      star_token = t++;
      star_label = s;
    } else if (t < tokens.size() && token_matches(tokens[t], label[s])) {
      ++t;
      ++s;
    } else if (star_token != tokens.size()) {
      // Retrying the latest star is enough, because an earlier star's leftmost fit leaves the most
      // label for the rest. With "a*bc" and "abbc", 'c' fails at position 2, the star takes the
      // first 'b', and "bc" then fits.
      t = star_token + 1;
      s = ++star_label;
    } else {
      return false;
    }
  }
  while (t < tokens.size() && tokens[t].kind == Token::Kind::any_run) ++t;
  // Tokens left over still need a character, so "a?" does not match "a".
  return t == tokens.size();
}

}  // namespace quorin::config
