#include "platform/shell/engine_flags.h"

#include <cctype>
#include <set>

namespace quorin::shell {

std::string merge_engine_flags(std::string_view current, std::span<const std::string> flags) {
  std::set<std::string, std::less<>> tokens;
  std::size_t i = 0;
  while (i < current.size()) {
    while (i < current.size() && std::isspace(static_cast<unsigned char>(current[i]))) ++i;
    std::size_t start = i;
    while (i < current.size() && !std::isspace(static_cast<unsigned char>(current[i]))) ++i;
    if (i > start) tokens.emplace(current.substr(start, i - start));
  }
  std::string merged(current);
  for (const auto& flag : flags) {
    if (flag.empty() || tokens.contains(flag)) continue;
    bool blank = tokens.empty() && merged.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
    if (blank) {
      merged = flag;
    } else {
      merged += " " + flag;
    }
    tokens.insert(flag);
  }
  return merged;
}

}  // namespace quorin::shell
