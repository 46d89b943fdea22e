#include "platform/zone_mark/zone_mark.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string>

namespace quorin::zone_mark {

namespace {

Failure failure(int error) { return Failure{error, error == ENOTSUP || error == EOPNOTSUPP}; }

}  // namespace

std::expected<void, Failure> write(int fd, std::string_view zone_text, std::string_view origin) {
  if (::fsetxattr(fd, std::string(zone_attribute).c_str(), zone_text.data(), zone_text.size(), 0) != 0)
    return std::unexpected(failure(errno));
  if (origin.empty()) return {};
  if (::fsetxattr(fd, std::string(origin_attribute).c_str(), origin.data(), origin.size(), 0) != 0 && errno != ENOSPC &&
      errno != E2BIG)
    return std::unexpected(failure(errno));
  return {};
}

std::expected<std::optional<std::string>, Failure> read(int fd, std::size_t limit) {
  std::string text(limit, '\0');
  const ssize_t got = ::fgetxattr(fd, std::string(zone_attribute).c_str(), text.data(), text.size());
  if (got < 0) {
    if (errno == ENODATA) return std::optional<std::string>();
    // A value longer than the buffer: the caller only needs to know that it is over the limit.
    if (errno == ERANGE) return std::optional<std::string>(std::string(limit, '\0'));
    return std::unexpected(failure(errno));
  }
  text.resize(static_cast<std::size_t>(got));
  return std::optional<std::string>(std::move(text));
}

}  // namespace quorin::zone_mark
