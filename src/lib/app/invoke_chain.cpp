#include "src/lib/app/invoke_chain.h"

#include <initializer_list>
#include <string_view>

#include "config/shell_config.h"
#include "src/lib/base/app_paths.h"
#include "src/lib/app/log_folder.h"
#include "src/lib/commands/reply.h"
#include "src/lib/login/commands.h"

namespace quorin {

namespace {

// The login bodies read and raise windows, which this shell allows only on its event-loop thread,
// and hand their disk work to a thread of their own: their glue runs inside the dispatch call.
commands::Arm login_arm(std::initializer_list<std::string_view> keys) {
  return [keys = std::vector<std::string_view>(keys)](shell::Invocation& call) {
    if (auto window = commands::calling_window(call); !window) return (void)call.responder.reject(window.error());
    const auto args = commands::arguments(call);
    for (auto key : keys)
      if (auto value = args.text(key); !value) return (void)call.responder.reject(value.error());
    login_commands::dispatch(*call.app, call);
  };
}

std::expected<std::filesystem::path, std::string> log_folder() {
  static const auto config = config::shell_config();
  if (!config) return std::unexpected(config.error());
  return app_paths::log_dir(config->identifier);
}

void open_logs_dir(shell::Invocation& call) {
  commands::at_once(call, [](shell::Invocation& invocation) -> commands::Outcome {
    auto window = commands::calling_window(invocation);
    if (!window) return records::fail(window.error());
    return commands::log_folder::open_logs_dir(*invocation.app, *window, commands::log_folder::process_limiter(),
                                               commands::log_folder::Clock::now(), log_folder);
  });
}

}  // namespace

const commands::CommandTable& media_commands() {
  static const commands::CommandTable table;
  return table;
}

const commands::CommandTable& main_commands() {
  static const commands::CommandTable table({
      {"finish_app_login", login_arm({"token", "trip"})},
      {"login_ui_ready", login_arm({"trip"})},
      {"open_login_document", login_arm({"trip", "url"})},
      {"open_logs_dir", open_logs_dir},
  });
  return table;
}

bool invoke_chain(shell::Invocation& invocation) {
  return commands::run_chain(media_commands(), main_commands(), invocation);
}

}  // namespace quorin
