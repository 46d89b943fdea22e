#include "src/native_share/rules.h"

#include <algorithm>

namespace quorin::native_share {

namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool has_control_byte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

void replace_all(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace

bool leg_helper(std::string_view url) {
  constexpr std::string_view secure = "wss://";
  constexpr std::string_view plain = "ws://";
  if (url.starts_with(secure)) return url.size() > secure.size();
  if (!url.starts_with(plain)) return false;
  std::string_view host = url.substr(plain.size());
  host = host.substr(0, host.find_first_of("/?#"));
  if (auto at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
  if (auto colon = host.rfind(':'); colon != std::string_view::npos && all_digits(host.substr(colon + 1))) {
    host = host.substr(0, colon);
  }
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

ShareSettings settings_of(const records::ПросьбаПоказа& request) {
  const std::uint32_t floored = std::max<std::uint32_t>(request.maxBitrate, 500'000);
  ShareSettings out;
  out.bitrate_cap = std::min<std::uint32_t>(floored, 50'000'000);
  out.initial_bitrate = std::min<std::uint32_t>(floored, 2'500'000);
  out.fps = std::clamp<std::uint32_t>(request.fps, 1, 60);
  out.max_side = std::clamp<std::uint32_t>(request.maxSide, 240, 3840);
  return out;
}

std::string check_request(const records::ПросьбаПоказа& request) {
  if (request.url.size() > kMaxUrl || request.token.size() > kMaxToken || request.sourceId.size() > kMaxSourceId ||
      has_control_byte(request.token)) {
    return kWrongSize;
  }
  if (has_control_byte(request.url) || !leg_helper(request.url)) return kTlsOnly;
  return {};
}

std::string parent_identity(std::string_view identity) {
  if (identity.size() >= 2 && identity.ends_with("~v")) identity.remove_suffix(2);
  return std::string(identity);
}

std::string scrub(std::string text, std::string_view url, std::string_view token) {
  replace_all(text, token, "…");
  if (auto query = url.find('?'); query != std::string_view::npos && query + 1 < url.size()) {
    replace_all(text, url.substr(query + 1), "…");
  }
  return text;
}

}  // namespace quorin::native_share
