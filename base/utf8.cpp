#include "base/utf8.h"

namespace quorin::utf8 {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// How many continuation bytes follow a lead byte, and the range the first of them must fall in;
// none when the byte cannot start a sequence.
struct Lead {
  std::size_t continuations;
  unsigned char low;
  unsigned char high;
};

std::optional<Lead> lead_of(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return Lead{1, 0x80, 0xBF};
  if (c == 0xE0) return Lead{2, 0xA0, 0xBF};  // no overlong forms
  if (c == 0xED) return Lead{2, 0x80, 0x9F};  // no surrogates
  if (c >= 0xE1 && c <= 0xEF) return Lead{2, 0x80, 0xBF};
  if (c == 0xF0) return Lead{3, 0x90, 0xBF};  // no overlong forms
  if (c >= 0xF1 && c <= 0xF3) return Lead{3, 0x80, 0xBF};
  if (c == 0xF4) return Lead{3, 0x80, 0x8F};  // nothing past U+10FFFF
  return std::nullopt;
}

struct Scan {
  std::size_t length;
  bool well_formed;
};

// The well-formed sequence that starts non-empty `text`, or else the maximal ill-formed subpart
// there: the bytes up to, not including, the one that broke the sequence (at least one).
Scan scan(std::string_view text) {
  const auto c = static_cast<unsigned char>(text[0]);
  if (c < 0x80) return {1, true};
  const auto lead = lead_of(c);
  if (!lead) return {1, false};
  std::size_t i = 1;
  for (std::size_t k = 0; k < lead->continuations; ++k, ++i) {
    const unsigned char low = k == 0 ? lead->low : 0x80;
    const unsigned char high = k == 0 ? lead->high : 0xBF;
    if (i >= text.size()) return {i, false};
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < low || b > high) return {i, false};
  }
  return {i, true};
}

}  // namespace

std::optional<CodePoint> decode(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto [length, well_formed] = scan(text);
  if (!well_formed) return std::nullopt;
  static constexpr unsigned char lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t value = static_cast<unsigned char>(text[0]) & lead_bits[length];
  for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
  return CodePoint{value, length};
}

std::size_t sequence_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto [length, well_formed] = scan(text);
  return well_formed ? length : 0;
}

std::size_t valid_prefix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = sequence_length(text.substr(i));
    if (length == 0) break;
    i += length;
  }
  return i;
}

bool is_valid(std::string_view text) { return valid_prefix(text) == text.size(); }

std::string lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto [length, well_formed] = scan(text.substr(i));
    if (well_formed) {
      out += text.substr(i, length);
    } else {
      out += replacement;
    }
    i += length;
  }
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

std::string_view trim_white_space(std::string_view text) {
  while (auto first = decode(text)) {
    if (!is_white_space(first->value)) break;
    text.remove_prefix(first->length);
  }
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    auto last = decode(text.substr(start));
    if (!last || !is_white_space(last->value)) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

}  // namespace quorin::utf8
