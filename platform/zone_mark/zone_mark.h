#pragma once
// The internet-zone mark of a downloaded file, kept where this platform keeps such marks: the
// extended attributes "user.zone_identifier" (the zone text) and "user.xdg.origin.url" (where the
// file came from, as desktop file managers read it). Every call works on an open descriptor, so a
// name swapped for a link between the calls can never redirect the mark.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::zone_mark {

inline constexpr std::string_view zone_attribute = "user.zone_identifier";
inline constexpr std::string_view origin_attribute = "user.xdg.origin.url";

// Why a mark could not be written or read: the errno, and whether it means the file system keeps
// no user attributes at all.
struct Failure {
  int error = 0;
  bool unsupported = false;
};

// Writes the zone text, then the origin address unless it is empty. The origin is the desktop's
// courtesy copy of the zone text's host address: when the file system has no room left for it,
// the file keeps the zone text alone.
std::expected<void, Failure> write(int fd, std::string_view zone_text, std::string_view origin);

// The zone text; none when the file has no mark.
std::expected<std::optional<std::string>, Failure> read(int fd, std::size_t limit);

}  // namespace quorin::zone_mark
