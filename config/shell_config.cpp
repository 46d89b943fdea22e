#include "config/shell_config.h"

#include <algorithm>

#include "config/content_security_policy.h"
#include "config/updater_settings.h"
#include "config/version_slot.h"

namespace quorin::config {
namespace {

constexpr std::string_view product = "QUORIN";

WindowSpec main_window_spec() {
  WindowSpec window;
  window.label = "main";
  window.create = false;  // the main-window code builds it from this entry
  window.url = "index.html";
  window.title = std::string(product);
  window.width = 1200;
  window.height = 820;
  window.minWidth = 940;
  window.minHeight = 600;
  window.center = true;
  window.decorations = false;      // the page draws its own title bar
  window.dragDropEnabled = false;  // dropped files go to the page
  return window;
}

}  // namespace

std::expected<ShellConfig, std::string> shell_config() {
  ShellConfig config;
  config.product_name = std::string(product);
  config.version = program_version();
  config.identifier = "ru.dravonite.quoval";
  config.windows = {main_window_spec()};
  config.content_security_policy = content_security_policy();
  auto dev_url = parse_url("http://localhost:5173/");
  if (!dev_url) return std::unexpected("development address: " + dev_url.error());
  config.build = {std::move(*dev_url), "../../web/dist"};
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                         "icons/icon.ico"};
  config.plugins.emplace("updater", updater_settings());
  return config;
}

std::expected<PackageInfo, std::string> package_info(const ShellConfig& config) {
  auto version = parse_semver(config.version);
  if (!version) return std::unexpected(version.error());
  return PackageInfo{config.product_name, *version, "you", "A desktop application", "app"};
}

const WindowSpec* find_window(const ShellConfig& config, std::string_view label) {
  auto it = std::ranges::find(config.windows, label, &WindowSpec::label);
  return it == config.windows.end() ? nullptr : &*it;
}

}  // namespace quorin::config
