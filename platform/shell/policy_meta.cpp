#include "platform/shell/policy_meta.h"

#include <cctype>
#include <optional>

namespace quorin::shell {

namespace {

bool is_tag_named(std::string_view html, std::size_t at, std::string_view name) {
  if (at + 1 + name.size() > html.size() || html[at] != '<') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(html[at + 1 + i])) != name[i]) return false;
  }
  if (at + 1 + name.size() == html.size()) return false;
  char next = html[at + 1 + name.size()];
  return next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next));
}

// The position just after the '>' that ends the tag opened at `at`; quoted '>' do not count.
std::optional<std::size_t> tag_end(std::string_view html, std::size_t at) {
  char quote = 0;
  for (std::size_t i = at; i < html.size(); ++i) {
    char c = html[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::nullopt;
}

// Where the meta goes: inside <head>, else after <html>, else after the doctype, else first.
std::size_t insertion_point(std::string_view html) {
  std::optional<std::size_t> after_html;
  std::optional<std::size_t> after_doctype;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] != '<') continue;
    if (html.substr(i, 4) == "<!--") {
      auto close = html.find("-->", i + 4);
      if (close == std::string_view::npos) break;
      i = close + 2;
      continue;
    }
    if (is_tag_named(html, i, "head")) {
      if (auto end = tag_end(html, i)) return *end;
      break;
    }
    if (is_tag_named(html, i, "html")) {
      after_html = tag_end(html, i);
      if (!after_html) break;
      i = *after_html - 1;
      continue;
    }
    if (is_tag_named(html, i, "!doctype")) {
      after_doctype = tag_end(html, i);
      if (!after_doctype) break;
      i = *after_doctype - 1;
      continue;
    }
    break;  // any other element: the head is implied from here on
  }
  if (after_html) return *after_html;
  if (after_doctype) return *after_doctype;
  return 0;
}

}  // namespace

std::string escape_attribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string with_policy_meta(std::string_view html, std::string_view policy) {
  std::size_t at = insertion_point(html);
  std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + escape_attribute(policy) + "\">";
  std::string out;
  out.reserve(html.size() + meta.size());
  out.append(html.substr(0, at));
  out.append(meta);
  out.append(html.substr(at));
  return out;
}

}  // namespace quorin::shell
