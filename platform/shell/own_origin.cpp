#include "platform/shell/own_origin.h"

namespace quorin::shell {

namespace {

constexpr std::string_view own_prefix = "quorin://localhost";

bool has_scheme(std::string_view text) {
  auto colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (char c : text.substr(0, colon)) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool is_own_origin(std::string_view url) {
  if (!url.starts_with(own_prefix)) return false;
  auto rest = url.substr(own_prefix.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::string own_address(std::string_view path_or_url) {
  if (has_scheme(path_or_url)) return std::string(path_or_url);
  while (path_or_url.starts_with('/')) path_or_url.remove_prefix(1);
  return std::string(own_prefix) + "/" + std::string(path_or_url);
}

}  // namespace quorin::shell
