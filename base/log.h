#pragma once
// The application log: one rotating file, information, warnings and errors, UTC time stamps, every line
// "[date][time][LEVEL][target] message". Modules log under targets "app_lib::<module path>".
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <spdlog/spdlog.h>

namespace quorin::log {

struct Settings {
  std::filesystem::path folder;
  std::string file_name;  // package name + ".log"
  std::size_t max_file_size = 1'000'000;
  std::size_t rotated_files = 3;
};

// Installs the file destination; every logger made before or after writes to it.
std::expected<void, std::string> init(const Settings& settings);

// The logger of one target; cheap to call, loggers are made once per target.
std::shared_ptr<spdlog::logger> to(std::string_view target);

// Renders one line exactly as it lands in the file (for tests of the format).
std::string format_line(spdlog::level::level_enum level, std::string_view target, std::string_view message,
                        std::chrono::system_clock::time_point when);

}  // namespace quorin::log
