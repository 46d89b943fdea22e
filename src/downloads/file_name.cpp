#include "src/downloads/file_name.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/utf8.h"

namespace quorin::downloads {

namespace {

constexpr std::array<std::string_view, 30> device_names{
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5",   "COM6",
    "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6",   "LPT7",
    "LPT8", "LPT9", "COM¹", "COM²", "COM³", "LPT¹", "LPT²", "LPT³", "CONIN$", "CONOUT$",
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Characters a name must not hold, and the invisible ones that reorder or hide text: C1 controls
// and the bidirectional marks, embeddings, overrides and isolates (U+202E turns "exe.txt" around).
bool replaced(char32_t c) {
  switch (c) {
    case U'"':
    case U'*':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'\\':
    case U'|':
    case 0x061C:
    case 0x200E:
    case 0x200F:
      return true;
    default:
      return c < 0x20 || (c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
  }
}

bool trimmed(char32_t c) { return c == U'.' || utf8::is_white_space(c); }

// Code points of well-formed text, with the byte offset where each starts.
struct Char {
  char32_t value;
  std::size_t offset;
  std::size_t length;
};

std::vector<Char> chars_of(std::string_view text) {
  std::vector<Char> chars;
  for (std::size_t at = 0; at < text.size();) {
    auto cp = utf8::decode(text.substr(at));
    if (!cp) break;  // the text was made well formed before
    chars.push_back({cp->value, at, cp->length});
    at += cp->length;
  }
  return chars;
}

std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool is_device_name(std::string_view name) {
  std::string_view head = name.substr(0, std::min(name.find('.'), name.size()));
  auto chars = chars_of(head);
  while (!chars.empty() && utf8::is_white_space(chars.back().value)) chars.pop_back();
  head = head.substr(0, chars.empty() ? 0 : chars.back().offset + chars.back().length);
  return std::ranges::find(device_names, ascii_upper(head)) != device_names.end();
}

// Where the extension starts for the length cut: the last dot, not the first character, and the
// extension with its dot at most 12 bytes.
std::optional<std::size_t> extension_start(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > 12) return std::nullopt;
  return dot;
}

}  // namespace

std::string decode_name_header(std::string_view value) {
  std::string bytes;
  bytes.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size()) {
      int high = hex_value(value[i + 1]), low = hex_value(value[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(value[i]);
  }
  return utf8::lossy(bytes);
}

std::string check_file_name(std::string_view input) {
  std::string_view last = input.substr(std::min(input.size(), input.find_last_of("/\\") + 1));
  std::string cleaned;
  for (const auto& c : chars_of(last)) {
    if (replaced(c.value))
      cleaned.push_back('_');
    else
      cleaned.append(last.substr(c.offset, c.length));
  }
  auto chars = chars_of(cleaned);
  std::size_t first = 0, end = chars.size();
  while (first < end && trimmed(chars[first].value)) ++first;
  while (end > first && trimmed(chars[end - 1].value)) --end;
  if (first == end) return std::string(default_file_name);
  std::string name =
      cleaned.substr(chars[first].offset, chars[end - 1].offset + chars[end - 1].length - chars[first].offset);
  if (is_device_name(name)) name = "quorin-" + name;

  auto dot = extension_start(name);
  std::string extension = dot ? name.substr(*dot) : std::string();
  std::string stem = name.substr(0, dot.value_or(name.size()));
  auto stem_chars = chars_of(stem);
  while (stem.size() > name_limit - extension.size() && !stem_chars.empty()) {
    stem.resize(stem_chars.back().offset);
    stem_chars.pop_back();
  }
  return stem + extension;
}

std::string candidate_name(std::string_view name, int n) {
  if (n == 1) return std::string(name);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) dot = name.size();
  return std::string(name.substr(0, dot)) + " (" + std::to_string(n) + ")" + std::string(name.substr(dot));
}

std::filesystem::path candidate_path(const std::filesystem::path& directory, std::string_view name, int n) {
  return directory / candidate_name(name, n);
}

}  // namespace quorin::downloads
