#include "src/managed_update/environment.h"

#include "config/shell_config.h"
#include "base/app_paths.h"

namespace quorin::managed_update {

std::expected<std::filesystem::path, std::string> versions_folder() {
  auto config = config::shell_config();
  if (!config) return std::unexpected(config.error());
  auto folder = app_paths::data_dir(config->identifier);
  if (!folder) return std::unexpected(folder.error());
  return *folder / "versions";
}

Environment program_environment(PageCheck own_page, std::optional<DevelopmentUpdates> development) {
  Environment environment;
  environment.own_page = own_page;
  environment.build =
      [development = std::move(development)](
          updater::Duration request_limit) -> std::expected<std::unique_ptr<updater::Updater>, std::string> {
    auto config = config::shell_config();
    if (!config) return std::unexpected(config.error());
    auto running = config::parse_semver(config->version);
    if (!running) return std::unexpected("running version: " + running.error());
    auto folder = development ? std::expected<std::filesystem::path, std::string>(development->versions_folder)
                              : versions_folder();
    if (!folder) return std::unexpected(folder.error());
    auto plugin = config->plugins.find("updater");
    if (plugin == config->plugins.end()) return std::unexpected("no updater settings");
    updater::Settings base;
    base.running = *running;
    base.versions.folder = *folder;
    auto settings = updater::with_plugin_settings(std::move(base), plugin->second);
    if (!settings) return std::unexpected(settings.error());
    if (development) {
      settings->development_key = development->key_text;
      if (!development->endpoints.empty()) {
        settings->endpoints = development->endpoints;
        settings->loopback_http = true;
      }
    }
    return updater::build_updater(*settings, request_limit);
  };
  return environment;
}

}  // namespace quorin::managed_update
