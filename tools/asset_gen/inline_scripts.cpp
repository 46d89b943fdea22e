#include "tools/asset_gen/inline_scripts.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace quorin::asset_gen {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool starts_with_nocase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[at + i]) != prefix[i]) return false;
  }
  return true;
}

// A tag name ends at whitespace, "/", ">" or the end of the text.
bool tag_name_ends(std::string_view text, std::size_t at) {
  return at >= text.size() || is_space(text[at]) || text[at] == '/' || text[at] == '>';
}

struct OpeningTag {
  std::size_t end;  // just past ">"
  bool has_src;
};

// Reads the attributes after "<script"; none when the tag never closes.
std::optional<OpeningTag> read_opening_tag(std::string_view html, std::size_t at) {
  bool has_src = false;
  std::size_t i = at;
  while (i < html.size()) {
    while (i < html.size() && (is_space(html[i]) || html[i] == '/')) ++i;
    if (i >= html.size()) break;
    if (html[i] == '>') return OpeningTag{i + 1, has_src};
    const std::size_t name_start = i;
    while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=') {
      ++i;
    }
    std::string name(html.substr(name_start, i - name_start));
    std::transform(name.begin(), name.end(), name.begin(), lower);
    if (name == "src") has_src = true;
    while (i < html.size() && is_space(html[i])) ++i;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && is_space(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const std::size_t close = html.find(html[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        i = close + 1;
      } else {
        while (i < html.size() && !is_space(html[i]) && html[i] != '>') ++i;
      }
    } else if (name.empty()) {
      ++i;  // a stray "=" before any name
    }
  }
  return std::nullopt;
}

std::size_t find_script_close(std::string_view html, std::size_t from) {
  for (std::size_t i = html.find("</", from); i != std::string_view::npos; i = html.find("</", i + 2)) {
    if (starts_with_nocase(html, i, "</script") && tag_name_ends(html, i + 8)) return i;
  }
  return std::string_view::npos;
}

std::string with_lf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
      continue;
    }
    out.push_back('\n');
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

}  // namespace

std::vector<std::string> inline_scripts(std::string_view raw) {
  const std::string normalized = with_lf_line_ends(raw);
  const std::string_view html = normalized;
  std::vector<std::string> scripts;
  std::size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string_view::npos) {
    if (html.substr(pos, 4) == "<!--") {
      const std::size_t end = html.find("-->", pos + 4);
      if (end == std::string_view::npos) break;
      pos = end + 3;
      continue;
    }
    if (!starts_with_nocase(html, pos, "<script") || !tag_name_ends(html, pos + 7)) {
      ++pos;
      continue;
    }
    const auto tag = read_opening_tag(html, pos + 7);
    if (!tag) break;
    const std::size_t close = find_script_close(html, tag->end);
    if (close == std::string_view::npos) break;
    if (!tag->has_src) scripts.emplace_back(html.substr(tag->end, close - tag->end));
    pos = close + 8;
  }
  return scripts;
}

}  // namespace quorin::asset_gen
