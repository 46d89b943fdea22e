#pragma once
// The user's Downloads folder: the desktop's own setting (`xdg-user-dir DOWNLOAD`), else
// $HOME/Downloads.
#include <expected>
#include <filesystem>
#include <string>

namespace quorin::downloads {

// An absolute folder; an error when none can be found.
std::expected<std::filesystem::path, std::string> downloads_folder();

}  // namespace quorin::downloads
