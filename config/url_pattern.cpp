/*
 * Turns an address pattern into one literal-and-star pattern per URL component, then tests parsed
 * addresses against it. parse_url_pattern first cuts the raw text at unescaped delimiters, and
 * compile resolves escapes and stars within each piece afterwards, so an escaped delimiter stays
 * inside its component. url_pattern_match expects a Url in the form url.h describes, because both
 * sides rely on a lower-case scheme and host and on no port when it is the scheme's default.
 */
#include "config/url_pattern.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace quorin::config {
namespace {

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Index of the first unescaped character of `stops` in text, or text.size().
std::size_t find_unescaped(std::string_view text, std::string_view stops) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // Steps over the escaped character. A lone backslash at the end moves i past the text, so
      // the loop ends and the result is text.size().
      ++i;
    } else if (stops.find(text[i]) != std::string_view::npos) {
      return i;
    }
  }
  return text.size();
}

std::expected<ComponentPattern, std::string> compile(std::string_view text, bool lower_case) {
  ComponentPattern out{{std::string()}};
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) return std::unexpected("non-ASCII text");
    if (c == '\\') {
      if (++i == text.size()) return std::unexpected("escape at the end");
      out.literals.back().push_back(text[i]);
      continue;
    }
    if (c == '*') {
      // An escaped plus after a star passes, since the next character is then the backslash: "*\+"
      // is a star and a literal '+'.
      bool modifier_follows = i + 1 < text.size() && (text[i + 1] == '?' || text[i + 1] == '+');
      if (modifier_follows) return std::unexpected("modifiers are not supported");
      out.literals.emplace_back();
      continue;
    }
    if (c == '(' || c == ')' || c == '{' || c == '}') return std::unexpected("groups are not supported");
    // A colon before any other character stays literal, as in "/a:/b".
    if (c == ':' && i + 1 < text.size() && is_name_char(text[i + 1])) {
      return std::unexpected("named groups are not supported");
    }
    if (lower_case && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.literals.back().push_back(c);
  }
  return out;
}

ComponentPattern exact(std::string text) { return ComponentPattern{{std::move(text)}}; }
// An empty head and an empty tail fit every text, while a single empty literal fits just the empty
// text.
ComponentPattern any() { return ComponentPattern{{std::string(), std::string()}}; }

bool component_match(const ComponentPattern& pattern, std::string_view text) {
  const auto& literals = pattern.literals;
  if (literals.size() == 1) return text == literals.front();
  const std::string& head = literals.front();
  const std::string& tail = literals.back();
  // The length test keeps head and tail from sharing characters: "ab*ba" must not match "aba",
  // where 3 < 2 + 2.
  if (text.size() < head.size() + tail.size() || !text.starts_with(head) || !text.ends_with(tail)) return false;
  std::string_view middle = text.substr(head.size(), text.size() - head.size() - tail.size());
  // Leftmost placement of each inner literal is enough when the only wildcard is '*'.
  for (std::size_t i = 1; i + 1 < literals.size(); ++i) {
    auto at = middle.find(literals[i]);
    if (at == std::string_view::npos) return false;
    middle.remove_prefix(at + literals[i].size());
  }
  return true;
}

std::unexpected<std::string> failure(std::string_view text, std::string_view why) {
  return std::unexpected("URL pattern \"" + std::string(text) + "\": " + std::string(why));
}

}  // namespace

std::expected<UrlPattern, std::string> parse_url_pattern(std::string_view text) {
  UrlPattern pattern;
  pattern.text = std::string(text);

  std::size_t colon = find_unescaped(text, ":");
  if (colon == text.size() || text.substr(colon + 1, 2) != "//") return failure(text, "expected scheme://");
  std::string_view scheme = text.substr(0, colon);
  if (scheme.empty() ||
      !std::ranges::all_of(scheme, [](char c) { return is_name_char(c) || c == '+' || c == '-' || c == '.'; })) {
    return failure(text, "invalid scheme");
  }
  std::string_view rest = text.substr(colon + 3);

  std::size_t authority_end = find_unescaped(rest, "/?#");
  std::string_view authority = rest.substr(0, authority_end);
  rest.remove_prefix(authority_end);
  if (find_unescaped(authority, "@") != authority.size()) return failure(text, "user info is not supported");
  std::size_t port_at = find_unescaped(authority, ":");
  std::string_view host = authority.substr(0, port_at);
  std::string_view port = port_at == authority.size() ? std::string_view{} : authority.substr(port_at + 1);
  if (host.empty()) return failure(text, "empty host");

  std::size_t path_end = find_unescaped(rest, "?#");
  std::string_view path = rest.substr(0, path_end);
  rest.remove_prefix(path_end);
  // After a wildcard, '?' is the optional modifier, not the start of the search.
  if (!rest.empty() && rest.front() == '?' && path.ends_with('*')) {
    // Counts the backslashes right before the final star. An even count leaves the star a
    // wildcard, so "/a*?b" fails; in "/a\*?b" the count is 1, the star is literal and "b" is the
    // search.
    std::size_t backslashes = 0;
    while (backslashes + 1 < path.size() && path[path.size() - 2 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return failure(text, "modifiers are not supported");
  }
  std::optional<std::string_view> search;
  std::optional<std::string_view> hash;
  if (!rest.empty() && rest.front() == '?') {
    std::size_t hash_at = find_unescaped(rest, "#");
    // hash_at counts from the '?', hence the minus one: "?a=1#x" gives hash_at 4 and the search
    // "a=1".
    search = rest.substr(1, hash_at - 1);
    rest.remove_prefix(hash_at);
  }
  if (!rest.empty() && rest.front() == '#') hash = rest.substr(1);

  auto protocol = compile(scheme, true);
  if (!protocol) return failure(text, protocol.error());
  pattern.protocol = std::move(*protocol);
  // The scheme check let no star through, so the first literal is the whole scheme in lower case.
  // The reference stays valid because pattern.protocol is not assigned again.
  const std::string& scheme_text = pattern.protocol.literals.front();

  auto hostname = compile(host, true);
  if (!hostname) return failure(text, hostname.error());
  pattern.hostname = std::move(*hostname);

  if (!std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; })) return failure(text, "invalid port");
  std::string port_text(port);
  if (!port_text.empty()) {
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
    if (ec != std::errc{} || value > 65535) return failure(text, "invalid port");
    port_text = default_port(scheme_text) == value ? "" : std::to_string(value);
  }
  pattern.port = exact(port_text);
  pattern.username = exact("");
  pattern.password = exact("");

  if (path.empty()) {
    pattern.pathname = exact(is_special_scheme(scheme_text) ? "/" : "");
  } else {
    auto pathname = compile(path, false);
    if (!pathname) return failure(text, pathname.error());
    pattern.pathname = std::move(*pathname);
  }

  auto optional_component = [&](std::optional<std::string_view> part) -> std::expected<ComponentPattern, std::string> {
    if (!part) return any();
    return compile(*part, false);
  };
  auto search_pattern = optional_component(search);
  if (!search_pattern) return failure(text, search_pattern.error());
  pattern.search = std::move(*search_pattern);
  auto hash_pattern = optional_component(hash);
  if (!hash_pattern) return failure(text, hash_pattern.error());
  pattern.hash = std::move(*hash_pattern);
  return pattern;
}

bool url_pattern_match(const UrlPattern& pattern, const Url& url) {
  // Addresses without a host, such as "mailto:x", stop here, so url.host can be dereferenced
  // below.
  if (!url.host || !is_ascii_host(url)) return false;
  return component_match(pattern.protocol, url.scheme) && component_match(pattern.username, url.username) &&
         component_match(pattern.password, url.password) && component_match(pattern.hostname, *url.host) &&
         component_match(pattern.port, url.port ? std::to_string(*url.port) : std::string()) &&
         component_match(pattern.pathname, url.path) && component_match(pattern.search, url.query.value_or("")) &&
         component_match(pattern.hash, url.fragment.value_or(""));
}

}  // namespace quorin::config
