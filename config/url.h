#pragma once
// Absolute URL parsing the way a browser's URL parser reads an address, for the parts that origin
// and address checks rely on: scheme, user info, host, port, path, query and fragment.
//
// Hosts: ASCII letters are lower-cased and percent-escapes are decoded, as a browser does. The
// international domain mapping is not applied: a host that is non-ASCII after decoding is kept as
// it is and compares unequal to every ASCII host name (use is_ascii_host before comparing with one).
// IPv4 hosts are kept in the form written; IPv6 hosts keep their brackets.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::config {

struct Url {
  std::string scheme;  // lower-case, without the ':'
  std::string username;
  std::string password;
  std::optional<std::string> host;      // none when the address has no authority
  std::optional<std::uint16_t> port;    // none when absent or the scheme's default
  std::string path;                     // "/..." with dot segments resolved, or an opaque path
  bool opaque_path = false;             // "mailto:x", "ms-settings:privacy-webcam"
  std::optional<std::string> query;     // without the '?'
  std::optional<std::string> fragment;  // without the '#'
};

// http, https, ws, wss, ftp and file: the schemes whose addresses always have a host and a path.
bool is_special_scheme(std::string_view scheme);

// 80 for http and ws, 443 for https and wss, 21 for ftp; none for the rest.
std::optional<std::uint16_t> default_port(std::string_view scheme);

// Parses an absolute address; relative references are an error.
std::expected<Url, std::string> parse_url(std::string_view text);

bool is_ascii_host(const Url& url);

// "https://host" with ":port" only for a port other than the default; "null" for addresses
// without a tuple origin (non-special schemes, file).
std::string origin_of(const Url& url);

std::string serialize(const Url& url);

}  // namespace quorin::config
