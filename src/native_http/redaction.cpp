#include "src/native_http/redaction.h"

#include <algorithm>
#include <limits>

#include "base/utf8.h"

namespace quorin::native_http {
namespace {

// C0 controls, DEL and C1 controls become one space each.
std::string without_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7f) {
      out.push_back(' ');
    } else if (b == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      out.push_back(' ');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

std::string redact_error_body(std::string_view bytes, const std::vector<std::string>& credentials) {
  const std::string text = utf8::lossy(bytes);
  std::string_view rest = text;
  std::size_t longest = 0;
  for (const auto& c : credentials) longest = std::max(longest, c.size());

  std::string out;
  out.reserve(error_text_limit);
  while (!rest.empty() && out.size() < error_text_limit) {
    const std::size_t room = error_text_limit - out.size();
    if (!credentials.empty()) {
      // The window reaches past the room so that a credential cut by the limit is still found.
      const std::size_t reach = longest > std::numeric_limits<std::size_t>::max() - room
                                    ? std::numeric_limits<std::size_t>::max()
                                    : room + longest;
      const std::string_view window = utf8::prefix(rest, reach);
      std::size_t start = std::string_view::npos;
      std::size_t length = 0;
      for (const auto& c : credentials) {
        if (c.empty()) continue;
        const std::size_t at = window.find(c);
        if (at < start) {
          start = at;
          length = c.size();
        }
      }
      if (start != std::string_view::npos) {
        out.append(utf8::prefix(rest, std::min(room, start)));
        out.append(std::string_view(credential_replacement).substr(0, error_text_limit - out.size()));
        rest.remove_prefix(start + length);
        continue;
      }
    }
    out.append(utf8::prefix(rest, room));
    break;
  }
  return without_controls(out);
}

}  // namespace quorin::native_http
