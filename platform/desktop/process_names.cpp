#include "platform/desktop/process_names.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/utf8.h"

namespace quorin::desktop {

namespace fs = std::filesystem;

namespace {

std::string name_of(const fs::path& dir) {
  std::error_code error;
  std::string exe = fs::read_symlink(dir / "exe", error).filename().string();
  // A replaced or deleted binary is named with this mark behind it.
  constexpr std::string_view deleted = " (deleted)";
  if (!error && exe.ends_with(deleted)) exe.resize(exe.size() - deleted.size());
  if (!error && !exe.empty()) return utf8::lossy(exe);
  std::ifstream comm(dir / "comm");
  std::string name;
  std::getline(comm, name);
  return utf8::lossy(name);
}

}  // namespace

std::string process_name_from_proc(std::uint32_t pid) {
  if (pid == 0) return {};
  return name_of(fs::path("/proc") / std::to_string(pid));
}

std::map<std::uint32_t, std::string> process_names_from_proc(const std::set<std::uint32_t>& pids) {
  std::map<std::uint32_t, std::string> names;
  for (std::uint32_t pid : pids) {
    if (pid == 0) continue;
    std::string name = process_name_from_proc(pid);
    if (!name.empty()) names.emplace(pid, std::move(name));
  }
  return names;
}

}  // namespace quorin::desktop
