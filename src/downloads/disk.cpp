#include "src/downloads/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace quorin::downloads {

namespace {

std::expected<int, int> descriptor(int fd) {
  if (fd < 0) return std::unexpected(errno);
  return fd;
}

}  // namespace

std::expected<int, int> Disk::open_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(error.value());
  return descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::expected<int, int> Disk::create_new(int folder, const std::string& name) {
  return descriptor(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
}

std::expected<int, int> Disk::reopen(int folder, const std::string& name) {
  return descriptor(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

std::expected<void, zone_mark::Failure> Disk::write_mark(int fd, std::string_view text, std::string_view origin) {
  return zone_mark::write(fd, text, origin);
}

std::expected<std::optional<std::string>, zone_mark::Failure> Disk::read_mark(int fd, std::size_t limit) {
  return zone_mark::read(fd, limit);
}

std::expected<std::pair<dev_t, ino_t>, int> Disk::regular_file(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(errno);
  if (!S_ISREG(info.st_mode)) return std::unexpected(EINVAL);
  return std::pair{info.st_dev, info.st_ino};
}

std::expected<std::size_t, int> Disk::write(int fd, const std::uint8_t* bytes, std::size_t size) {
  const ssize_t written = ::write(fd, bytes, size);
  if (written < 0) return std::unexpected(errno);
  return static_cast<std::size_t>(written);
}

std::expected<void, int> Disk::sync(int fd) {
  if (::fsync(fd) != 0) return std::unexpected(errno);
  return {};
}

std::expected<void, int> Disk::close(int fd) {
  if (::close(fd) != 0 && errno != EINTR) return std::unexpected(errno);
  return {};
}

std::expected<void, int> Disk::rename_no_replace(int folder, const std::string& from, const std::string& to) {
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // File systems without the flag: a hard link fails on a taken name just the same.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return std::unexpected(errno);
  if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return std::unexpected(errno);
  (void)::unlinkat(folder, from.c_str(), 0);
  return {};
}

void Disk::remove(int folder, const std::string& name) { (void)::unlinkat(folder, name.c_str(), 0); }

Disk& system_disk() {
  static Disk disk;
  return disk;
}

}  // namespace quorin::downloads
