#include "src/toasts/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "base/utf8.h"

namespace quorin::toasts {

namespace {

constexpr std::size_t tag_limit = 64;
constexpr std::array<std::string_view, 2> build_folders = {"build", "build-release"};

}  // namespace

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  while (!text.empty()) {
    auto length = utf8::sequence_length(text);
    text.remove_prefix(length == 0 ? 1 : length);
    ++count;
  }
  return count;
}

namespace {

std::string lower_ascii(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Calls `each` with every scalar value of well-formed `text` and its bytes.
template <class Each>
void for_each_scalar(std::string_view text, Each each) {
  while (!text.empty()) {
    auto point = utf8::decode(text);
    each(point->value, text.substr(0, point->length));
    text.remove_prefix(point->length);
  }
}

bool replaced_by_space(char32_t c) { return (c < 0x20 && c != U'\t' && c != U'\n') || c == 0xFFFE || c == 0xFFFF; }

}  // namespace

std::string development_id(const std::string& identifier) { return identifier + ".devel"; }

std::string app_user_model_id(const std::string& identifier, const std::filesystem::path& executable) {
  if (executable.empty() || !executable.has_parent_path()) return identifier;
  const auto folder = lower_ascii(executable.parent_path().filename().string());
  if (std::ranges::find(build_folders, folder) != build_folders.end()) return development_id(identifier);
  return identifier;
}

std::string toast_tag(std::string_view tag, std::uint32_t id) {
  if (tag.empty()) return "n" + std::to_string(id);
  if (character_count(tag) <= tag_limit) return std::string(tag);
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char byte : tag) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "h";
  for (int shift = 60; shift >= 0; shift -= 4) out += digits[(hash >> shift) & 0xF];
  return out;
}

std::string truncate_text(std::string_view text, std::size_t limit) {
  if (character_count(text) <= limit) return std::string(text);
  std::string out;
  std::size_t kept = 0;
  while (kept + 1 < limit && !text.empty()) {
    auto length = std::max<std::size_t>(utf8::sequence_length(text), 1);
    out.append(text.substr(0, length));
    text.remove_prefix(length);
    ++kept;
  }
  return out + "…";
}

std::string plain_text(std::string_view text) {
  std::string out;
  for_each_scalar(utf8::lossy(text), [&](char32_t c, std::string_view bytes) {
    if (replaced_by_space(c)) {
      out += ' ';
    } else {
      out.append(bytes);
    }
  });
  return out;
}

std::string escape_xml(std::string_view text) {
  static constexpr std::array<std::pair<char, std::string_view>, 5> entities{
      {{'"', "&quot;"}, {'&', "&amp;"}, {'\'', "&apos;"}, {'<', "&lt;"}, {'>', "&gt;"}}};
  std::string out;
  for (char c : plain_text(text)) {
    auto entity = std::ranges::find(entities, c, &std::pair<char, std::string_view>::first);
    if (entity == entities.end()) {
      out += c;
    } else {
      out += entity->second;
    }
  }
  return out;
}

std::string percent_encode(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  static constexpr std::string_view kept = "-./:@_~";
  std::string out;
  for (unsigned char byte : text) {
    const bool alnum = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
    if (alnum || kept.find(static_cast<char>(byte)) != std::string_view::npos) {
      out += static_cast<char>(byte);
    } else {
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 0xF];
    }
  }
  return out;
}

records::ToastClick click_record(const records::Тост& toast) {
  return {toast.id, toast.tag, character_count(toast.session) <= session_limit ? toast.session : std::string(),
          character_count(toast.url) <= url_limit ? toast.url : std::string()};
}

}  // namespace quorin::toasts
