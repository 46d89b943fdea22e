#include "config/url.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace quorin::config {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), lower);
  return out;
}

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  return lower(c) - 'a' + 10;
}

// Leading and trailing C0 controls and spaces go; tabs and line breaks go everywhere.
std::string strip_input(std::string_view text) {
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

enum class EncodeSet { fragment, query, special_query, path, userinfo };

bool needs_encoding(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c >= 0x7F) return true;
  auto in = [c](std::string_view chars) { return chars.find(static_cast<char>(c)) != std::string_view::npos; };
  switch (set) {
    case EncodeSet::fragment:
      return in(" \"<>`");
    case EncodeSet::query:
      return in(" \"#<>");
    case EncodeSet::special_query:
      return in(" \"#<>'");
    case EncodeSet::path:
      return in(" \"#<>?`{}");
    case EncodeSet::userinfo:
      return in(" \"#<>?`{}/:;=@[\\]^|");
  }
  return false;
}

std::string percent_encode(std::string_view text, EncodeSet set) {
  static constexpr std::string_view digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (needs_encoding(c, set)) {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 0x0F]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

bool is_forbidden_host_char(char c) {
  static constexpr std::string_view forbidden{"\0\t\n\r #/:<>?@[\\]^|", 18};
  return forbidden.find(c) != std::string_view::npos;
}

bool is_forbidden_domain_char(char c) {
  auto u = static_cast<unsigned char>(c);
  return is_forbidden_host_char(c) || u <= 0x1F || c == '%' || u == 0x7F;
}

std::expected<std::string, std::string> parse_ipv6(std::string_view text) {
  // text holds the brackets; the address inside is checked for its alphabet only.
  auto inner = text.substr(1, text.size() - 2);
  if (inner.empty()) return std::unexpected("empty IPv6 address");
  for (char c : inner) {
    if (!is_hex(c) && c != ':' && c != '.') return std::unexpected("invalid IPv6 address");
  }
  return lowered(text);
}

std::expected<std::string, std::string> parse_host(std::string_view text, bool special) {
  if (!text.empty() && text.front() == '[') {
    if (text.size() < 2 || text.back() != ']') return std::unexpected("unclosed IPv6 address");
    return parse_ipv6(text);
  }
  if (!special) {
    for (char c : text) {
      if (is_forbidden_host_char(c)) return std::unexpected("forbidden character in host");
    }
    return percent_encode(text, EncodeSet::fragment);
  }
  std::string host = lowered(percent_decode(text));
  if (host.empty()) return std::unexpected("empty host");
  for (char c : host) {
    if (is_forbidden_domain_char(c)) return std::unexpected("forbidden character in host");
  }
  return host;
}

bool is_single_dot(std::string_view segment) { return segment == "." || lowered(segment) == "%2e"; }

bool is_double_dot(std::string_view segment) {
  auto s = lowered(segment);
  return s == ".." || s == ".%2e" || s == "%2e." || s == "%2e%2e";
}

// "C:" or "c|": a drive letter, which file addresses keep as the first path segment.
bool is_drive_letter(std::string_view segment) {
  return segment.size() == 2 && is_alpha(segment[0]) && (segment[1] == ':' || segment[1] == '|');
}

std::string parse_path(std::string_view text, bool special, bool file) {
  std::vector<std::string> segments;
  // text starts with a separator, or is empty.
  std::size_t start = 0;
  if (!text.empty()) start = 1;
  bool trailing_slash = false;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '/' && !(special && text[end] == '\\')) ++end;
    std::string_view segment = text.substr(start, end - start);
    bool last = end >= text.size();
    if (is_double_dot(segment)) {
      // ".." never climbs above a file address's drive letter.
      bool at_drive = file && segments.size() == 1 && is_drive_letter(segments[0]);
      if (!segments.empty() && !at_drive) segments.pop_back();
      trailing_slash = true;
    } else if (is_single_dot(segment)) {
      trailing_slash = true;
    } else {
      segments.push_back(percent_encode(segment, EncodeSet::path));
      if (file && segments.size() == 1 && is_drive_letter(segments[0])) segments[0][1] = ':';
      trailing_slash = false;
    }
    if (last) break;
    start = end + 1;
  }
  if (text.empty()) return special ? "/" : "";
  std::string path;
  for (const auto& segment : segments) {
    path += '/';
    path += segment;
  }
  if (trailing_slash || path.empty()) path += '/';
  return path;
}

// After "file:": no slash or one slash starts the path; two slashes are followed by the host up to
// the next slash, so "file:///etc/passwd" has an empty host and the path "/etc/passwd". A drive
// letter in the host's place ("file://C:/x") is left for the path; "localhost" is the empty host.
std::expected<std::string, std::string> parse_file_host(std::string_view& rest) {
  auto is_slash = [](char c) { return c == '/' || c == '\\'; };
  if (rest.size() < 2 || !is_slash(rest[0]) || !is_slash(rest[1])) {
    if (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
    return "";
  }
  rest.remove_prefix(2);
  std::size_t end = 0;
  while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
  std::string_view host_text = rest.substr(0, end);
  if (host_text.empty() || is_drive_letter(host_text)) return "";
  rest.remove_prefix(end);
  auto host = parse_host(host_text, true);
  if (!host) return std::unexpected(host.error());
  return *host == "localhost" ? "" : *host;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  static constexpr std::array<std::string_view, 6> special{"http", "https", "ws", "wss", "ftp", "file"};
  return std::ranges::find(special, scheme) != special.end();
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::expected<Url, std::string> parse_url(std::string_view raw) {
  const std::string input = strip_input(raw);
  std::string_view rest = input;

  if (rest.empty() || !is_alpha(rest.front())) return std::unexpected("no scheme");
  std::size_t colon = 0;
  while (colon < rest.size() && (is_alpha(rest[colon]) || is_digit(rest[colon]) || rest[colon] == '+' ||
                                 rest[colon] == '-' || rest[colon] == '.')) {
    ++colon;
  }
  if (colon >= rest.size() || rest[colon] != ':') return std::unexpected("no scheme");

  Url url;
  url.scheme = lowered(rest.substr(0, colon));
  rest.remove_prefix(colon + 1);
  const bool special = is_special_scheme(url.scheme);
  auto is_slash = [special](char c) { return c == '/' || (special && c == '\\'); };

  const bool file = url.scheme == "file";
  bool has_authority = false;
  if (file) {
    auto host = parse_file_host(rest);
    if (!host) return std::unexpected(host.error());
    url.host = std::move(*host);
  } else if (special) {
    // Browsers read "https:host", "https:/host" and "https:\\\\host" all as "https://host".
    while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
    has_authority = true;
  } else if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    has_authority = true;
  }

  if (has_authority) {
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(end);

    // The last '@' ends the user info: "https://a@b@host" has the user "a%40b".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
      std::string_view userinfo = authority.substr(0, at);
      authority.remove_prefix(at + 1);
      auto sep = userinfo.find(':');
      url.username = percent_encode(userinfo.substr(0, sep), EncodeSet::userinfo);
      if (sep != std::string_view::npos) {
        url.password = percent_encode(userinfo.substr(sep + 1), EncodeSet::userinfo);
      }
    }

    std::string_view host_text = authority;
    std::optional<std::string_view> port_text;
    std::size_t port_sep = std::string_view::npos;
    if (!authority.empty() && authority.front() == '[') {
      auto close = authority.find(']');
      if (close == std::string_view::npos) return std::unexpected("unclosed IPv6 address");
      if (close + 1 < authority.size()) {
        if (authority[close + 1] != ':') return std::unexpected("invalid host");
        port_sep = close + 1;
      }
    } else {
      port_sep = authority.find(':');
    }
    if (port_sep != std::string_view::npos) {
      host_text = authority.substr(0, port_sep);
      port_text = authority.substr(port_sep + 1);
    }

    if (host_text.empty()) {
      bool has_userinfo = !url.username.empty() || !url.password.empty();
      if (special || has_userinfo || (port_text && !port_text->empty())) {
        return std::unexpected("empty host");
      }
      url.host = "";
    } else {
      auto host = parse_host(host_text, special);
      if (!host) return std::unexpected(host.error());
      url.host = std::move(*host);
    }

    if (port_text && !port_text->empty()) {
      if (!std::ranges::all_of(*port_text, is_digit)) return std::unexpected("invalid port");
      unsigned long value = 0;
      auto [ptr, ec] = std::from_chars(port_text->data(), port_text->data() + port_text->size(), value);
      if (ec != std::errc{} || ptr != port_text->data() + port_text->size() || value > 65535) {
        return std::unexpected("invalid port");
      }
      if (default_port(url.scheme) != value) url.port = static_cast<std::uint16_t>(value);
    }
  }

  std::size_t path_end = 0;
  while (path_end < rest.size() && rest[path_end] != '?' && rest[path_end] != '#') ++path_end;
  std::string_view path_text = rest.substr(0, path_end);
  rest.remove_prefix(path_end);

  if (file) {
    // The path of "file:etc" or "file://C:/x" begins without a separator.
    const bool separated = !path_text.empty() && is_slash(path_text.front());
    url.path = parse_path(separated ? std::string(path_text) : "/" + std::string(path_text), true, true);
  } else if (!has_authority && (path_text.empty() || path_text.front() != '/')) {
    url.opaque_path = true;
    url.path = percent_encode(path_text, EncodeSet::fragment);
  } else {
    url.path = parse_path(path_text, special, false);
  }

  if (!rest.empty() && rest.front() == '?') {
    auto hash = rest.find('#');
    std::string_view query = rest.substr(1, hash == std::string_view::npos ? std::string_view::npos : hash - 1);
    url.query = percent_encode(query, special ? EncodeSet::special_query : EncodeSet::query);
    rest.remove_prefix(hash == std::string_view::npos ? rest.size() : hash);
  }
  if (!rest.empty() && rest.front() == '#') {
    url.fragment = percent_encode(rest.substr(1), EncodeSet::fragment);
  }
  return url;
}

bool is_ascii_host(const Url& url) {
  return url.host && std::ranges::all_of(*url.host, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string origin_of(const Url& url) {
  if (!is_special_scheme(url.scheme) || url.scheme == "file" || !url.host) return "null";
  std::string origin = url.scheme + "://" + *url.host;
  if (url.port) origin += ":" + std::to_string(*url.port);
  return origin;
}

std::string serialize(const Url& url) {
  std::string out = url.scheme + ":";
  if (url.host) {
    out += "//";
    if (!url.username.empty() || !url.password.empty()) {
      out += url.username;
      if (!url.password.empty()) out += ":" + url.password;
      out += "@";
    }
    out += *url.host;
    if (url.port) out += ":" + std::to_string(*url.port);
  }
  out += url.path;
  if (url.query) out += "?" + *url.query;
  if (url.fragment) out += "#" + *url.fragment;
  return out;
}

}  // namespace quorin::config
