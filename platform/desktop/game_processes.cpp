#include "platform/desktop/game_processes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/desktop/process_names.h"

namespace quorin::desktop {

namespace {

constexpr std::array<std::string_view, 4> kWineLoaders{"wine", "wine64", "wine-preloader", "wine64-preloader"};

std::string argv0_of(std::uint32_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string argv0;
  std::getline(file, argv0, '\0');
  return argv0;
}

}  // namespace

std::optional<std::string> wine_program_name(std::string_view loader, std::string_view argv0) {
  if (std::ranges::find(kWineLoaders, loader) == kWineLoaders.end()) return std::nullopt;
  const auto cut = argv0.find_last_of("\\/");
  if (cut != std::string_view::npos) argv0.remove_prefix(cut + 1);
  if (argv0.empty()) return std::nullopt;
  return std::string(argv0);
}

std::optional<std::string> game_image_name(std::uint32_t pid) {
  std::string name = process_name_from_proc(pid);
  if (name.empty()) return std::nullopt;
  if (auto program = wine_program_name(name, argv0_of(pid))) return program;
  return name;
}

std::optional<std::vector<ProcessEntry>> game_processes() {
  std::error_code error;
  std::filesystem::directory_iterator entries("/proc", error);
  if (error) return std::nullopt;
  std::vector<ProcessEntry> out;
  for (const auto& entry : entries) {
    const std::string file = entry.path().filename().string();
    std::uint32_t pid = 0;
    const auto [end, failed] = std::from_chars(file.data(), file.data() + file.size(), pid);
    if (failed != std::errc() || end != file.data() + file.size() || pid == 0) continue;
    if (auto name = game_image_name(pid)) out.push_back({pid, std::move(*name)});
  }
  return out;
}

}  // namespace quorin::desktop
