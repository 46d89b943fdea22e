#include "config/semver.h"

#include <array>
#include <charconv>

namespace quorin::config {

std::expected<SemVer, std::string> parse_semver(std::string_view text) {
  auto invalid = [text] { return std::unexpected("invalid version \"" + std::string(text) + "\""); };
  std::array<std::uint64_t, 3> parts{};
  std::string_view rest = text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::size_t end = i + 1 < parts.size() ? rest.find('.') : rest.size();
    if (end == std::string_view::npos) return invalid();
    std::string_view number = rest.substr(0, end);
    if (number.empty() || (number.size() > 1 && number.front() == '0')) return invalid();
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), parts[i]);
    if (ec != std::errc{} || ptr != number.data() + number.size()) return invalid();
    rest.remove_prefix(i + 1 < parts.size() ? end + 1 : end);
  }
  return SemVer{parts[0], parts[1], parts[2]};
}

std::string to_string(const SemVer& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
}

}  // namespace quorin::config
