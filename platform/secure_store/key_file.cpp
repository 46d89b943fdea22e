#include "platform/secure_store/key_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include <openssl/rand.h>

#include "base/file_writer.h"

namespace quorin::secure_store {

namespace {

constexpr std::string_view folder_name = "quorin-secure-store";
constexpr std::string_view key_name = "user.key";

std::string os_error(std::string_view what, int error = errno) {
  return std::string(what) + ": " + std::strerror(error);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The folder holds only keys: it must be the user's and closed to everyone else. It is checked
// on the open descriptor and the key is reached through it, so the folder checked is the one used.
std::expected<Fd, std::string> open_folder(const std::filesystem::path& folder) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(os_error("key folder"));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(os_error("key folder"));
  if (info.st_uid != ::geteuid()) return std::unexpected("key folder belongs to another user");
  if ((info.st_mode & 077) != 0) return std::unexpected("key folder is open to others");
  return fd;
}

std::expected<Fd, std::string> ensure_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(os_error("key folder"));
  return open_folder(folder);
}

std::expected<Key, std::string> read_key_in(int folder, const std::string& name) {
  Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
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

// Creates `name` holding the key: 0, or the errno of the failure (EEXIST when the name is
// taken). A file that could not be written whole is removed.
int write_new_file(int folder, const std::string& name, const Key& key) {
  Fd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return errno;
  if (::fchmod(fd.get(), 0600) == 0 && file_writer::write_synced(fd.get(), key)) {
    return 0;
  }
  const int failure = errno;
  ::unlinkat(folder, name.c_str(), 0);
  return failure;
}

// How a file system says it cannot do a call at all (as opposed to failing this one).
bool refused(int error) { return error == EPERM || error == ENOTSUP || error == ENOSYS || error == EINVAL; }

std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr std::string_view digits = "0123456789abcdef";
  std::string out;
  for (auto byte : bytes) {
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0x0F]);
  }
  return out;
}

std::expected<void, std::string> create_key(int folder, const std::string& name, const PlaceCalls& calls) {
  Key key{};
  std::array<std::uint8_t, 8> tag{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1 ||
      RAND_bytes(tag.data(), static_cast<int>(tag.size())) != 1) {
    return std::unexpected("no random bytes for a key");
  }
  const std::string temp = name + "." + hex(tag);
  if (int failure = write_new_file(folder, temp, key); failure != 0)
    return std::unexpected(os_error("key file", failure));

  // Neither call replaces: when another process made the key first, theirs stays and is used.
  int failure = calls.link(folder, temp.c_str(), name.c_str()) == 0 ? 0 : errno;
  if (failure != 0 && refused(failure)) {
    failure = calls.rename_noreplace(folder, temp.c_str(), name.c_str()) == 0 ? 0 : errno;
  }
  ::unlinkat(folder, temp.c_str(), 0);  // already gone after a rename
  // The last resort writes in place; a reader racing this first write may find the key short.
  if (failure != 0 && refused(failure)) failure = write_new_file(folder, name, key);
  if (failure != 0 && failure != EEXIST) return std::unexpected(os_error("key file", failure));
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
  auto folder = open_folder(path.parent_path());
  if (!folder) return std::unexpected(folder.error());
  return read_key_in(folder->get(), path.filename().string());
}

PlaceCalls system_place_calls() {
  return {[](int folder, const char* from, const char* to) { return ::linkat(folder, from, folder, to, 0); },
          [](int folder, const char* from, const char* to) {
            return ::renameat2(folder, from, folder, to, RENAME_NOREPLACE);
          }};
}

std::expected<Key, std::string> read_or_create_key(const std::filesystem::path& path, const PlaceCalls& calls) {
  auto folder = ensure_folder(path.parent_path());
  if (!folder) return std::unexpected(folder.error());
  const std::string name = path.filename().string();
  struct stat info {};
  if (::fstatat(folder->get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return std::unexpected(os_error("key file"));
    if (auto created = create_key(folder->get(), name, calls); !created) return std::unexpected(created.error());
  }
  return read_key_in(folder->get(), name);
}

}  // namespace quorin::secure_store
