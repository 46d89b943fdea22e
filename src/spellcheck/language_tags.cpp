#include "src/spellcheck/language_tags.h"

#include <algorithm>
#include <ranges>

namespace quorin::spellcheck {

namespace {

constexpr std::size_t kMostTagBytes = 35;
constexpr std::size_t kMostSubtagBytes = 8;

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), lower);
  return out;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

std::vector<std::string_view> subtags(std::string_view tag) {
  std::vector<std::string_view> parts;
  for (auto part : std::views::split(tag, '-')) parts.emplace_back(part.begin(), part.end());
  return parts;
}

std::string_view primary(std::string_view tag) { return tag.substr(0, tag.find('-')); }

}  // namespace

bool well_formed_tag(std::string_view tag) {
  if (tag.empty() || tag.size() > kMostTagBytes) return false;
  return std::ranges::all_of(subtags(tag), [](std::string_view part) {
    return !part.empty() && part.size() <= kMostSubtagBytes && std::ranges::all_of(part, ascii_alnum);
  });
}

bool is_valid_language_tag(std::string_view tag) {
  return well_formed_tag(tag) &&
         std::ranges::none_of(subtags(tag), [](std::string_view part) { return part == "x" || part == "X"; });
}

bool names_no_language(std::string_view tag) {
  return same_ignoring_case(tag, "C") || same_ignoring_case(tag, "POSIX");
}

std::string language_key(std::string_view tag) {
  if (tag.find('-') == std::string_view::npos) return lowered(tag);
  auto parts = subtags(tag);
  std::string key = lowered(parts[0]);
  if (parts[1].size() == 4 && std::ranges::all_of(parts[1], ascii_alpha)) key += "-" + lowered(parts[1]);
  return key;
}

std::optional<std::string> resolve_language(std::string_view requested, std::span<const std::string> supported) {
  if (!well_formed_tag(requested)) return std::nullopt;
  auto first = [&](auto&& matches) -> std::optional<std::string> {
    auto found = std::ranges::find_if(supported, matches);
    if (found == supported.end()) return std::nullopt;
    return *found;
  };
  if (auto exact = first([&](const std::string& tag) { return same_ignoring_case(tag, requested); })) return exact;
  const std::string key = language_key(requested);
  if (auto keyed = first([&](const std::string& tag) { return language_key(tag) == key; })) return keyed;
  return first([&](const std::string& tag) { return same_ignoring_case(primary(tag), primary(requested)); });
}

std::vector<std::string> requested_languages(std::span<const std::string> langs) {
  std::vector<std::string> kept;
  for (const auto& tag : langs) {
    if (kept.size() == kMostRequestedLanguages) break;
    if (is_valid_language_tag(tag)) kept.push_back(tag);
  }
  return kept;
}

}  // namespace quorin::spellcheck
