#include "src/native_http/request.h"

#include <algorithm>
#include <cstddef>

#include "base/utf8.h"
#include "src/native_http/limits.h"

namespace quorin::native_http {
namespace {

constexpr std::size_t max_url = 65536;
constexpr std::size_t max_body = 65536;

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool is_credential_header(std::string_view name) {
  return equals_ignoring_ascii_case(name, "authorization") || equals_ignoring_ascii_case(name, "proxy-authorization");
}

bool is_token_char(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_field_value(std::string_view value) {
  return std::ranges::none_of(value, [](char c) {
    auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t') || b == 0x7f;
  });
}

bool header_limits_hold(const HeaderList& headers) {
  if (headers.size() > max_header_fields) return false;
  std::size_t total = 0;
  for (const auto& [name, value] : headers) {
    if (name.size() > max_header_name || value.size() > max_header_value) return false;
    total += name.size() + value.size();
    if (total > max_header_bytes) return false;
  }
  return true;
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

bool is_sensitive_header(std::string_view name) {
  return is_credential_header(name) || equals_ignoring_ascii_case(name, "cookie");
}

std::vector<std::string> credential_values(const HeaderList& headers) {
  std::vector<std::string> values;
  for (const auto& [name, value] : headers) {
    if (!is_credential_header(name)) continue;
    std::string_view rest = value;
    if (auto space = std::ranges::find_if(rest, is_ascii_space); space != rest.end()) {
      rest = rest.substr(static_cast<std::size_t>(space - rest.begin()) + 1);
    }
    // A value that is not UTF-8 cannot be trimmed as text and is kept as it is.
    if (utf8::is_valid(rest)) rest = utf8::trim_white_space(rest);
    if (!rest.empty()) values.emplace_back(rest);
  }
  return values;
}

std::optional<AdmittedRequest> admit(Request request) {
  // Lengths first, before anything is parsed or copied.
  if (request.url.size() > max_url) return std::nullopt;
  if (request.body && request.body->size() > max_body) return std::nullopt;
  if (!header_limits_hold(request.headers)) return std::nullopt;

  auto url = config::parse_url(request.url);
  if (!url) return std::nullopt;
  if (config::serialize(*url).size() > max_url) return std::nullopt;
  if (url->scheme != "https" && url->scheme != "http") return std::nullopt;
  if (!url->host || url->host->empty() || !url->username.empty() || !url->password.empty() || url->fragment) {
    return std::nullopt;
  }

  AdmittedRequest admitted{
      .post = request.post, .url = std::move(*url), .credentials = credential_values(request.headers)};
  admitted.headers.reserve(request.headers.size());
  for (auto& [name, value] : request.headers) {
    if (name.empty() ||
        !std::ranges::all_of(name, [](char c) { return is_token_char(static_cast<unsigned char>(c)); })) {
      return std::nullopt;
    }
    if (!is_field_value(value)) return std::nullopt;
    const bool sensitive = is_sensitive_header(name);
    std::ranges::transform(name, name.begin(), ascii_lower);
    admitted.headers.push_back({std::move(name), std::move(value), sensitive});
  }
  admitted.body = std::move(request.body);
  return admitted;
}

}  // namespace quorin::native_http
