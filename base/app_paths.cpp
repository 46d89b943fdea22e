#include "base/app_paths.h"

#include <cstdlib>

namespace quorin::app_paths {

namespace {

std::expected<std::filesystem::path, std::string> data_home() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg);
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return std::unexpected("no home folder (HOME is unset)");
  return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace

std::expected<std::filesystem::path, std::string> data_dir(std::string_view identifier) {
  auto base = data_home();
  if (!base) return base;
  return *base / identifier;
}

std::expected<std::filesystem::path, std::string> log_dir(std::string_view identifier) {
  auto dir = data_dir(identifier);
  if (!dir) return dir;
  return *dir / "logs";
}

}  // namespace quorin::app_paths
