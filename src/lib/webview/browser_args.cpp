#include "src/lib/webview/browser_args.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "base/utf8.h"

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

}  // namespace

std::vector<std::string> split_tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  for (std::size_t i = 0; i < text.size();) {
    auto c = utf8::decode(text.substr(i));
    if (!c) {  // callers validate first; keep going byte-wise rather than loop forever
      current.push_back(text[i++]);
      continue;
    }
    if (utf8::is_white_space(c->value)) {
      if (!current.empty()) tokens.push_back(std::move(current));
      current.clear();
    } else {
      current.append(text.substr(i, c->length));
    }
    i += c->length;
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

std::string required_value(const std::optional<std::string>& current) {
  std::string_view read = current && utf8::is_valid(*current) ? std::string_view(*current) : std::string_view();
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
