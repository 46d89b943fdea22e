#include "src/global_input/binding.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdio>

#include "base/utf8.h"

namespace quorin::hid_input {

namespace {

bool is_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Digits only (leading zeros allowed), at most `limit`.
std::optional<std::uint32_t> parse_decimal(std::string_view text, std::uint32_t limit) {
  if (!is_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string folded(std::string_view text) {
  std::string whole = utf8::lossy(text);
  auto trimmed = utf8::trim_white_space(whole);
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(trimmed.data(), static_cast<std::int32_t>(trimmed.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  // Lower-casing can bring white space to an end (it never does today); trim again to be exact.
  return std::string(utf8::trim_white_space(out));
}

constexpr char direction_letters[] = {'u', 'r', 'd', 'l'};

}  // namespace

std::optional<std::uint32_t> parse_hex_exact(std::string_view text, std::size_t width) {
  if (text.size() != width || width > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    int digit = hex_digit(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::optional<Control> parse_control(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text[0] == 'b') {
    auto usage = parse_decimal(text.substr(1), 65535);
    if (!usage || *usage == 0) return std::nullopt;
    return Control{Control::Kind::button, static_cast<std::uint16_t>(*usage), 0, 0};
  }
  if (text[0] == 'h' && text.size() >= 3) {
    std::uint8_t direction = 0;
    while (direction < 4 && direction_letters[direction] != text.back()) ++direction;
    if (direction == 4) return std::nullopt;
    auto hat = parse_decimal(text.substr(1, text.size() - 2), 255);
    if (!hat || *hat == 0) return std::nullopt;
    return Control{Control::Kind::hat, 0, static_cast<std::uint8_t>(*hat), direction};
  }
  return std::nullopt;
}

std::optional<HidBinding> parse_binding(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (pieces.size() < 7) {
    auto colon = text.find(':', start);
    if (colon == std::string_view::npos) break;
    pieces.push_back(text.substr(start, colon - start));
    start = colon + 1;
  }
  pieces.push_back(text.substr(start));
  if (pieces.size() < 7 || pieces[0] != "H" || pieces[1] != "1") return std::nullopt;
  auto vendor = parse_hex_exact(pieces[2], 4);
  auto product = parse_hex_exact(pieces[3], 4);
  auto hash = parse_hex_exact(pieces[4], 8);
  if (!vendor || !product || !hash) return std::nullopt;
  auto dot = pieces[5].find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  auto buttons = parse_decimal(pieces[5].substr(0, dot), 65535);
  auto hats = parse_decimal(pieces[5].substr(dot + 1), 255);
  auto control = parse_control(pieces[6]);
  if (!buttons || !hats || !control) return std::nullopt;
  HidBinding binding;
  binding.name = pieces.size() == 8 ? pieces[7] : std::string_view{};
  binding.identity = {*hash, static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product),
                      static_cast<std::uint16_t>(*buttons), static_cast<std::uint8_t>(*hats)};
  binding.control = *control;
  return binding;
}

std::string format_binding(const DeviceIdentity& identity, std::string_view product_name, const Control& control) {
  char head[64];
  std::snprintf(head, sizeof head, "H:1:%04x:%04x:%08x:%u.%u:", identity.vendor_id, identity.product_id, identity.hash,
                unsigned(identity.button_count), unsigned(identity.hat_count));
  std::string text = head;
  if (control.kind == Control::Kind::button) {
    text += "b" + std::to_string(control.usage);
  } else {
    text += "h" + std::to_string(control.hat) + direction_letters[control.direction & 3];
  }
  text += ':';
  text += product_name;
  return text;
}

std::string device_key(std::string_view path) {
  std::string lowered = lower_ascii(path);
  auto first = lowered.find('#');
  auto last = lowered.rfind('#');
  if (first == std::string::npos || first == last) return lowered;
  return lowered.substr(first + 1, last - first - 1);
}

std::uint32_t fnv1a(std::string_view bytes) {
  std::uint32_t hash = 0x811C9DC5u;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x01000193u;
  }
  return hash;
}

bool names_equal(std::string_view a, std::string_view b) { return folded(a) == folded(b); }

std::optional<std::size_t> bound_device(
    const HidBinding& binding, const std::vector<PresentDevice>& devices,
    const std::function<std::optional<std::string>(const std::string&)>& product_name) {
  const auto& wanted = binding.identity;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const auto& id = devices[i].identity;
    if (id.vendor_id == wanted.vendor_id && id.product_id == wanted.product_id && id.hash == wanted.hash) return i;
  }
  std::optional<std::size_t> only;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const auto& id = devices[i].identity;
    if (id.vendor_id != wanted.vendor_id || id.product_id != wanted.product_id ||
        id.button_count != wanted.button_count || id.hat_count != wanted.hat_count) {
      continue;
    }
    if (!names_equal(product_name(devices[i].path).value_or(""), binding.name)) continue;
    if (only) return std::nullopt;
    only = i;
  }
  return only;
}

}  // namespace quorin::hid_input
