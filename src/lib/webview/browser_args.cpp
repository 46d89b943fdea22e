#include "src/lib/webview/browser_args.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace quorin::browser_args {

namespace {

constexpr std::array<std::string_view, 5> required_flags = {
    "--disable-http2",
    "--autoplay-policy=no-user-gesture-required",
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
};
constexpr std::string_view forbidden_flag = "--auto-accept-camera-and-microphone-capture";

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one code point at `i`; none for a malformed, overlong or surrogate sequence.
std::optional<char32_t> decode(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<std::uint8_t>(s[i]);
  std::size_t extra = 0;
  if (lead < 0x80) extra = 0;
  else if ((lead & 0xE0) == 0xC0) extra = 1;
  else if ((lead & 0xF0) == 0xE0) extra = 2;
  else if ((lead & 0xF8) == 0xF0) extra = 3;
  else return std::nullopt;
  if (s.size() - i <= extra) return std::nullopt;
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto b = static_cast<std::uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
  if (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  i += extra + 1;
  return c;
}

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();)
    if (!decode(s, i)) return false;
  return true;
}

}  // namespace

std::vector<std::string> split_tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    auto c = decode(text, i);
    if (!c) {  // callers validate first; keep going byte-wise rather than loop forever
      current.push_back(text[start]);
      i = start + 1;
      continue;
    }
    if (is_white_space(*c)) {
      if (!current.empty()) tokens.push_back(std::move(current));
      current.clear();
    } else {
      current.append(text.substr(start, i - start));
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

std::string required_value(const std::optional<std::string>& current) {
  std::string_view read = current && valid_utf8(*current) ? std::string_view(*current) : std::string_view();
  auto tokens = split_tokens(read);
  std::erase(tokens, std::string(forbidden_flag));
  for (auto flag : required_flags)
    if (std::ranges::find(tokens, flag) == tokens.end()) tokens.emplace_back(flag);
  std::string value;
  for (const auto& token : tokens) {
    if (!value.empty()) value.push_back(' ');
    value += token;
  }
  return value;
}

std::vector<std::string> apply_to_environment() {
  const char* raw = std::getenv(variable.data());
  std::optional<std::string> current = raw ? std::optional<std::string>(raw) : std::nullopt;
  std::string value = required_value(current);
  if (value != current.value_or("")) {
    if (setenv(variable.data(), value.c_str(), 1) != 0) {
      std::perror("setting the browser arguments failed");
      std::abort();
    }
  }
  return split_tokens(value);
}

}  // namespace quorin::browser_args
