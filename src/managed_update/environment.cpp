#include "src/managed_update/environment.h"

#include "config/shell_config.h"
#include "base/app_paths.h"

namespace quorin::managed_update {

Environment program_environment(PageCheck own_page) {
  Environment environment;
  environment.own_page = own_page;
  environment.build =
      [](updater::Duration request_limit) -> std::expected<std::unique_ptr<updater::Updater>, std::string> {
    auto config = config::shell_config();
    if (!config) return std::unexpected(config.error());
    auto running = config::parse_semver(config->version);
    if (!running) return std::unexpected("running version: " + running.error());
    auto folder = app_paths::data_dir(config->identifier);
    if (!folder) return std::unexpected(folder.error());
    auto plugin = config->plugins.find("updater");
    if (plugin == config->plugins.end()) return std::unexpected("no updater settings");
    updater::Settings base;
    base.running = *running;
    base.staging_folder = *folder / "updates";
    auto settings = updater::with_plugin_settings(std::move(base), plugin->second);
    if (!settings) return std::unexpected(settings.error());
    return updater::build_updater(*settings, request_limit);
  };
  return environment;
}

}  // namespace quorin::managed_update
