#include "src/app/commands.h"

#include <expected>
#include <filesystem>
#include <string>

#include "config/shell_config.h"
#include "src/app/log_folder.h"
#include "base/app_paths.h"
#include "src/lib/commands/reply.h"

namespace quorin::app_commands {

namespace {

std::expected<std::filesystem::path, std::string> log_folder_path() {
  static const auto config = config::shell_config();
  if (!config) return std::unexpected(config.error());
  return app_paths::log_dir(config->identifier);
}

void open_logs_dir(shell::Invocation& call) {
  commands::at_once(call, [](shell::Invocation& invocation) -> commands::Outcome {
    auto window = commands::calling_window(invocation);
    if (!window) return records::fail(window.error());
    return log_folder::open_logs_dir(*invocation.app, *window, log_folder::process_limiter(), log_folder::Clock::now(),
                                     log_folder_path);
  });
}

}  // namespace

void register_commands(commands::Registry& registry) { registry.add("open_logs_dir", open_logs_dir); }

}  // namespace quorin::app_commands
