#pragma once
// The file-system calls of a save, relative to one open folder and never following a link at the
// last component. A seam of its own so that tests can make any one step fail.
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/zone_mark/zone_mark.h"

namespace quorin::downloads {

// Each answers the errno of a failure.
class Disk {
 public:
  virtual ~Disk() = default;

  // Creates the folder and its parents, then opens it.
  virtual std::expected<int, int> open_folder(const std::filesystem::path& folder);
  // A new file for writing only: fails when anything, a link included, has the name.
  virtual std::expected<int, int> create_new(int folder, const std::string& name);
  // The file again, to read its attributes and mark; never through a link.
  virtual std::expected<int, int> reopen(int folder, const std::string& name);
  virtual std::expected<void, zone_mark::Failure> write_mark(int fd, std::string_view text, std::string_view origin);
  virtual std::expected<std::optional<std::string>, zone_mark::Failure> read_mark(int fd, std::size_t limit);
  // Device and inode of the open file; EINVAL when it is not a regular file.
  virtual std::expected<std::pair<dev_t, ino_t>, int> regular_file(int fd);
  virtual std::expected<std::size_t, int> write(int fd, const std::uint8_t* bytes, std::size_t size);
  virtual std::expected<void, int> sync(int fd);
  virtual std::expected<void, int> close(int fd);
  // Gives the file a second name without replacing anything: EEXIST when the name is taken.
  virtual std::expected<void, int> rename_no_replace(int folder, const std::string& from, const std::string& to);
  virtual void remove(int folder, const std::string& name);
};

// The real file system.
Disk& system_disk();

}  // namespace quorin::downloads
