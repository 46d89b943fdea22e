#include "src/app/log_folder.h"

#include <system_error>

namespace quorin::log_folder {

namespace {

constexpr std::string_view logs_window = "main";
constexpr std::string_view not_this_window = "не для этого окна";
constexpr std::string_view too_often = "слишком часто";
constexpr std::string_view joiner = " \u00B7 ";
constexpr auto least_interval = std::chrono::seconds(2);

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

Limiter& process_limiter() {
  static Limiter limiter;
  return limiter;
}

std::string file_url(const std::filesystem::path& path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path.string()) {
    if (unreserved(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 0x0F];
    }
  }
  return url;
}

commands::Outcome open_logs_dir(shell::App& app, std::string_view window, Limiter& limiter, Clock::time_point now,
                                const FolderService& folder_service) {
  if (window != logs_window) return records::fail(std::string(not_this_window));
  {
    std::lock_guard lock(limiter.mutex);
    if (limiter.last && now - *limiter.last < least_interval) return records::fail(std::string(too_often));
    // From here on the call counts, even when it fails.
    limiter.last = now;
  }
  auto folder = folder_service();
  if (!folder) return records::fail(folder.error());
  const std::string folder_text = folder->string();

  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) return records::fail(folder_text + std::string(joiner) + error.message());

  // The shell's opener shows the folder; it has no way to select the log file inside it.
  if (auto opened = app.open_external(file_url(*folder)); !opened)
    return records::fail(folder_text + std::string(joiner) + opened.error());
  return shell::Json(folder_text);
}

}  // namespace quorin::log_folder
