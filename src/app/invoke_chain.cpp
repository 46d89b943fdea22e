#include "src/app/invoke_chain.h"

#include "src/downloads/commands.h"
#include "src/app/commands.h"
#include "src/app/development_updates.h"
#include "src/lib/commands/registry.h"
#include "src/lib/login/commands.h"
#include "src/lib/webview/navigation_guard.h"
#include "src/lib/webview/permissions.h"
#include "src/managed_update/commands.h"
#include "src/music/commands.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_share/commands.h"
#include "src/net_probe/commands.h"
#include "src/overlay_host/commands.h"
#include "src/screen_capture/commands.h"
#include "src/screen_window/commands.h"
#include "src/screen_sound/commands.h"
#include "src/spellcheck/commands.h"

namespace quorin {

namespace {

// Every module's command bodies.
commands::Registry registry_with(native_voice_glue::Environment voice) {
  commands::Registry registry;
  app_commands::register_commands(registry);
  login_commands::register_commands(registry);
  downloads::register_commands(registry, webview::is_local_build_url);
  managed_update::register_commands(
      registry, managed_update::program_environment(is_shell_page_url, development_updates::from_environment()));
  music::register_commands(registry, webview::is_local_build_url);
  native_voice_glue::register_commands(registry, std::move(voice));
  screen_capture::register_commands(registry);
  native_share::register_commands(registry, native_share::program_environment());
  screen_window::register_commands(registry);
  screen_sound::register_commands(registry,
                                  screen_sound::program_sound_environment(native_voice::physical_admission::word));
  spellcheck::register_commands(registry);
  net_probe::register_commands(registry);
  overlay_host::register_commands(registry, webview::is_local_build_url);
  return registry;
}

const commands::Registry& registry() {
  static const commands::Registry bodies = registry_with(native_voice_glue::program_environment());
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

namespace quorin {

shell::InvokeHandler invoke_chain_with(native_voice_glue::Environment voice) {
  const auto bodies = registry_with(std::move(voice));
  auto tables = std::make_shared<const std::pair<commands::CommandTable, commands::CommandTable>>(
      bodies.table(commands::Dispatcher::media), bodies.table(commands::Dispatcher::main));
  return [tables](shell::Invocation& invocation) {
    return commands::run_chain(tables->first, tables->second, invocation);
  };
}

}  // namespace quorin
