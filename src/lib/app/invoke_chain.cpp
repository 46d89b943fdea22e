#include "src/lib/app/invoke_chain.h"

#include "src/downloads/commands.h"
#include "src/lib/app/commands.h"
#include "src/lib/commands/registry.h"
#include "src/lib/login/commands.h"
#include "src/lib/webview/permissions.h"
#include "src/native_voice/glue/commands.h"

namespace quorin {

namespace {

// Every module's command bodies.
const commands::Registry& registry() {
  static const commands::Registry bodies = [] {
    commands::Registry registry;
    app_commands::register_commands(registry);
    login_commands::register_commands(registry);
    downloads::register_commands(registry, webview::is_local_build_url);
    native_voice_glue::register_commands(registry);
    return registry;
  }();
  return bodies;
}

}  // namespace

const commands::CommandTable& media_commands() {
  static const commands::CommandTable table = registry().table(commands::Dispatcher::media);
  return table;
}

const commands::CommandTable& main_commands() {
  static const commands::CommandTable table = registry().table(commands::Dispatcher::main);
  return table;
}

bool invoke_chain(shell::Invocation& invocation) {
  return commands::run_chain(media_commands(), main_commands(), invocation);
}

}  // namespace quorin
