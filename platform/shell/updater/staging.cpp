#include "platform/shell/updater/staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "base/file_writer.h"

namespace quorin::updater {

namespace {

std::string failed(const std::string& what, int error) { return what + ": " + std::strerror(error); }

std::string fresh_name(const std::string& name) {
  std::random_device random;
  return "." + name + "." + std::to_string(random()) + ".part";
}

}  // namespace

std::expected<std::filesystem::path, std::string> stage_package(const std::filesystem::path& folder,
                                                                const std::string& name,
                                                                std::span<const std::uint8_t> bytes) {
  if (name.empty() || name.find('/') != std::string::npos || name.starts_with("."))
    return std::unexpected("bad staging name");
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return std::unexpected("staging folder " + folder.string() + ": " + made.message());
  ::chmod(folder.c_str(), 0700);

  const std::filesystem::path part = folder / fresh_name(name);
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(failed("staging file " + part.string(), errno));
  const bool written = file_writer::write_synced(fd, bytes);
  const int write_error = errno;
  if (::close(fd) != 0 || !written) {
    ::unlink(part.c_str());
    return std::unexpected(failed("writing " + part.string(), written ? errno : write_error));
  }
  const std::filesystem::path target = folder / name;
  if (::rename(part.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(part.c_str());
    return std::unexpected(failed("renaming into " + target.string(), error));
  }
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    const bool synced = ::fsync(dir) == 0;
    const int error = errno;
    ::close(dir);
    if (!synced) return std::unexpected(failed("syncing " + folder.string(), error));
  }
  return target;
}

}  // namespace quorin::updater
