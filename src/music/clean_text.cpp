#include "src/music/clean_text.h"

#include "base/utf8.h"

namespace quorin::music {

namespace {

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

bool dropped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    append(out, c);
  }
  return out;
}

std::optional<std::string> clean_text(std::u16string_view text, std::size_t max_chars) {
  return clean_text(text, max_chars, 4 * max_chars);
}

std::optional<std::string> clean_text(std::u16string_view text, std::size_t max_chars, std::size_t max_bytes) {
  if (text.size() > 2 * max_chars) return std::nullopt;
  const std::string whole = to_utf8(text);
  if (whole.size() > 4 * max_chars) return std::nullopt;
  std::string out;
  std::size_t chars = 0;
  bool space_pending = false;
  std::string_view rest = whole;
  while (!rest.empty()) {
    const auto point = utf8::decode(rest);
    const char32_t c = point ? point->value : 0xFFFD;
    rest.remove_prefix(point ? point->length : 1);
    if (utf8::is_white_space(c)) {
      space_pending = !out.empty();
      continue;
    }
    if (dropped(c)) continue;
    const std::size_t need_chars = chars + (space_pending ? 1 : 0) + 1;
    const std::size_t need_bytes = out.size() + (space_pending ? 1 : 0) + utf8_length(c);
    if (need_chars > max_chars || need_bytes > max_bytes) break;
    if (space_pending) {
      out += ' ';
      ++chars;
      space_pending = false;
    }
    append(out, c);
    ++chars;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace quorin::music
