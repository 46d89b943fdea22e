#include "src/toasts/launch.h"

#include <charconv>

#include "base/utf8.h"
#include "src/toasts/text.h"

namespace quorin::toasts {

namespace {

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<std::string> percent_decode(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    if (i + 2 >= value.size()) return std::nullopt;
    auto high = hex_digit(value[i + 1]);
    auto low = hex_digit(value[i + 2]);
    if (!high || !low) return std::nullopt;
    out += static_cast<char>(*high * 16 + *low);
    i += 2;
  }
  if (!utf8::is_valid(out)) return std::nullopt;
  return out;
}

std::optional<std::uint32_t> decimal(std::string_view value) {
  if (value.empty()) return std::nullopt;
  std::uint32_t number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return number;
}

// Over-long fields are dropped, not refused.
std::string within(std::string text, std::size_t limit) {
  return character_count(text) <= limit ? std::move(text) : std::string();
}

}  // namespace

std::string launch_argument(const records::ToastClick& click) {
  return std::string(launch_prefix) + "id=" + std::to_string(click.id) + "&tag=" + percent_encode(click.tag) +
         "&session=" + percent_encode(click.session) + "&url=" + percent_encode(click.url);
}

std::optional<records::ToastClick> parse_launch_argument(std::string_view text) {
  if (!text.starts_with(launch_prefix)) return std::nullopt;
  text.remove_prefix(launch_prefix.size());
  std::optional<std::uint32_t> id;
  records::ToastClick click;
  while (true) {
    const auto amp = text.find('&');
    const auto piece = text.substr(0, amp);
    const auto equals = piece.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const auto key = piece.substr(0, equals);
    auto value = percent_decode(piece.substr(equals + 1));
    if (!value) return std::nullopt;
    if (key == "id") {
      id = decimal(*value);
      if (!id) return std::nullopt;
    } else if (key == "tag") {
      click.tag = std::move(*value);
    } else if (key == "session") {
      click.session = std::move(*value);
    } else if (key == "url") {
      click.url = std::move(*value);
    }
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp + 1);
  }
  if (!id) return std::nullopt;
  return records::ToastClick{*id, within(std::move(click.tag), parsed_tag_limit),
                             within(std::move(click.session), session_limit), within(std::move(click.url), url_limit)};
}

}  // namespace quorin::toasts
