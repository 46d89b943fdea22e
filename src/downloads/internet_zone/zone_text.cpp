#include "src/downloads/internet_zone/zone_text.h"

#include <vector>

#include "base/utf8.h"

namespace quorin::internet_zone {

namespace {

constexpr std::string_view invalid = "invalid zone stream";

bool equal_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

bool has_key(std::string_view line, std::string_view key) {
  auto equals = line.find('=');
  return equals != std::string_view::npos && equal_ascii_case(line.substr(0, equals), key);
}

}  // namespace

std::string zone_text(std::string_view zone_url) {
  return "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=about:internet\r\nHostUrl=" + std::string(zone_url) + "\r\n";
}

std::expected<std::optional<std::string>, std::string> confirm_zone_text(const std::optional<std::string>& current,
                                                                         std::string_view zone_url) {
  if (!current) return zone_text(zone_url);
  if (current->size() > zone_text_limit || !utf8::is_valid(*current)) return std::unexpected(std::string(invalid));
  const auto lines = lines_of(*current);
  std::size_t header = 0;
  while (header < lines.size() && !equal_ascii_case(lines[header], "[ZoneTransfer]")) ++header;
  if (header == lines.size()) return std::unexpected(std::string(invalid));
  std::size_t end = header + 1;
  while (end < lines.size() && !lines[end].starts_with('[')) ++end;

  int zone_ids = 0, host_urls = 0;
  bool zone_ok = false, host_ok = false;
  for (std::size_t i = header + 1; i < end; ++i) {
    if (has_key(lines[i], "ZoneId")) {
      ++zone_ids;
      auto value = std::string_view(lines[i]).substr(lines[i].find('=') + 1);
      zone_ok = value == "3" || value == "4";
    } else if (has_key(lines[i], "HostUrl")) {
      ++host_urls;
      host_ok = lines[i] == "HostUrl=" + std::string(zone_url);
    }
  }
  if (zone_ids != 1 || !zone_ok) return std::unexpected(std::string(invalid));
  if (host_urls == 1 && host_ok) return std::optional<std::string>();

  std::string rewritten;
  for (std::size_t i = 0; i <= lines.size(); ++i) {
    if (i == end) rewritten += "HostUrl=" + std::string(zone_url) + "\r\n";
    if (i == lines.size()) break;
    if (i > header && i < end && has_key(lines[i], "HostUrl")) continue;
    rewritten += lines[i] + "\r\n";
  }
  return std::optional<std::string>(std::move(rewritten));
}

}  // namespace quorin::internet_zone
