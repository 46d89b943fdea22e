#include "platform/secure_store/key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <openssl/rand.h>

namespace quorin::secure_store {

namespace {

constexpr std::string_view folder_name = "quorin-secure-store";
constexpr std::string_view key_name = "user.key";

std::string os_error(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The folder holds only keys: owner only, and a folder someone else can write into is refused
// (they could swap the key file).
std::expected<void, std::string> ensure_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(os_error("key folder"));
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(os_error("key folder"));
  if (!S_ISDIR(info.st_mode)) return std::unexpected("key folder is not a folder");
  if (info.st_uid != ::geteuid()) return std::unexpected("key folder belongs to another user");
  if ((info.st_mode & 022) != 0) return std::unexpected("key folder is writable by others");
  return {};
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::expected<void, std::string> create_key(const std::filesystem::path& path) {
  Key key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return std::unexpected("no random bytes for a key");
  std::string temp = path.string() + ".XXXXXX";
  int raw = ::mkstemp(temp.data());  // mode 0600, a name nobody else holds
  if (raw < 0) return std::unexpected(os_error("key file"));
  Fd fd(raw);
  bool written = ::fchmod(fd.get(), 0600) == 0 && write_all(fd.get(), key.data(), key.size()) && ::fsync(fd.get()) == 0;
  if (!written) {
    ::unlink(temp.c_str());
    return std::unexpected(os_error("key file"));
  }
  // link() never replaces: when another process made the key first, theirs stays and is used.
  int linked = ::link(temp.c_str(), path.c_str());
  int link_errno = errno;
  ::unlink(temp.c_str());
  if (linked != 0 && link_errno != EEXIST) {
    errno = link_errno;
    return std::unexpected(os_error("key file"));
  }
  return {};
}

}  // namespace

std::expected<std::filesystem::path, std::string> user_key_path() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return std::unexpected("no home folder for the key");
  }
  return base / folder_name / key_name;
}

std::expected<Key, std::string> read_key(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(os_error("key file"));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(os_error("key file"));
  if (!S_ISREG(info.st_mode)) return std::unexpected("key file is not a regular file");
  if (info.st_uid != ::geteuid()) return std::unexpected("key file belongs to another user");
  if ((info.st_mode & 077) != 0) return std::unexpected("key file is readable by others");
  if (info.st_size != static_cast<off_t>(Key{}.size())) return std::unexpected("key file has the wrong size");
  Key key{};
  std::size_t got = 0;
  while (got < key.size()) {
    ssize_t n = ::read(fd.get(), key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected("key file is short");
    got += static_cast<std::size_t>(n);
  }
  return key;
}

std::expected<Key, std::string> read_or_create_key(const std::filesystem::path& path) {
  if (auto folder = ensure_folder(path.parent_path()); !folder) return std::unexpected(folder.error());
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return std::unexpected(os_error("key file"));
    if (auto created = create_key(path); !created) return std::unexpected(created.error());
  }
  return read_key(path);
}

}  // namespace quorin::secure_store
