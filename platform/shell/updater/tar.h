#pragma once
// Reads an update package: a POSIX ustar archive of the program's install tree. Only plain files,
// folders and links that stay inside the tree are taken; anything else refuses the whole archive.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace quorin::updater {

struct TarEntry {
  enum class Kind { file, folder, link };
  Kind kind = Kind::file;
  std::string path;  // relative, normalised, never empty
  std::string link_target;
  unsigned mode = 0;  // permission bits only
  std::span<const std::uint8_t> data;
};

std::expected<std::vector<TarEntry>, std::string> read_tar(std::span<const std::uint8_t> archive);

}  // namespace quorin::updater
