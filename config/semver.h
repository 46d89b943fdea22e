#pragma once
// Release versions "MAJOR.MINOR.PATCH" (no pre-release or build tags: releases carry none).
#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quorin::config {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;

  auto operator<=>(const SemVer&) const = default;
};

// Three decimal numbers without leading zeros, separated by '.'.
std::expected<SemVer, std::string> parse_semver(std::string_view text);

std::string to_string(const SemVer& version);

}  // namespace quorin::config
