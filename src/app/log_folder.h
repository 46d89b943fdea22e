#pragma once
// `open_logs_dir`: opens the folder of the program's log file for the main window, at most once in
// two seconds.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/app.h"
#include "src/lib/commands/reply.h"

namespace quorin::log_folder {

using Clock = std::chrono::steady_clock;

// The moment of the last accepted call, one for the whole process.
struct Limiter {
  std::mutex mutex;
  std::optional<Clock::time_point> last;
};
Limiter& process_limiter();

// The path service's log folder: the per-user application data folder, the bundle identifier, "logs".
using FolderService = std::function<std::expected<std::filesystem::path, std::string>()>;

// "file://" and the path with every byte outside the unreserved set and "/" percent-encoded.
std::string file_url(const std::filesystem::path& path);

// Answers the folder's path as text.
commands::Outcome open_logs_dir(shell::App& app, std::string_view window, Limiter& limiter, Clock::time_point now,
                                const FolderService& folder_service);

}  // namespace quorin::log_folder
