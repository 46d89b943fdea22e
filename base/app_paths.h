#pragma once
// The per-user folders of the application, derived from its identifier as the desktop expects
// (XDG base directories on this platform).
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorin::app_paths {

// $XDG_DATA_HOME (or ~/.local/share) / identifier: the application data folder.
std::expected<std::filesystem::path, std::string> data_dir(std::string_view identifier);

// data_dir / "logs": where the log file lives.
std::expected<std::filesystem::path, std::string> log_dir(std::string_view identifier);

}  // namespace quorin::app_paths
