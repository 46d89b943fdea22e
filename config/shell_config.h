#pragma once
// The configuration the shell is built with: identity, the declared window, the pages' security
// policy, build and bundle settings, and the plug-in settings. Constant for the program's life.
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

#include "config/semver.h"
#include "config/url.h"

namespace quorin::config {

// A window the configuration declares. Keys follow the shell's configuration names.
struct WindowSpec {
  std::string label;
  bool create = true;
  std::string url;  // an application page from the asset store, or an absolute address
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> minWidth;
  std::optional<double> minHeight;
  bool center = false;
  bool decorations = true;
  bool dragDropEnabled = true;
  std::optional<std::string> additionalBrowserArgs;
  // The shell's defaults, which the configuration leaves alone.
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool focus = true;
  bool shadow = true;
  bool transparent = false;
  bool fullscreen = false;
  bool alwaysOnTop = false;
  bool skipTaskbar = false;
  std::optional<std::string> userAgent;
  std::optional<std::string> proxyUrl;
  std::optional<std::string> dataDirectory;
  std::optional<std::string> backgroundColor;
  std::optional<bool> devtools;  // none: the shell's default
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string crate_name;  // the internal package name
};

struct BuildSettings {
  Url dev_url;                // where the pages come from while developing
  std::string frontend_dist;  // the built pages, relative to the shell's project folder
};

struct ShellConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-domain; the application's data folders derive from it
  std::vector<WindowSpec> windows;
  std::string content_security_policy;
  bool freeze_prototype = false;
  BuildSettings build;
  std::vector<std::string> bundle_icons;
  std::map<std::string, nlohmann::ordered_json> plugins;  // plug-in name -> its settings
};

// Fails only when one of its fixed values does not parse (the development address, the version).
std::expected<ShellConfig, std::string> shell_config();

std::expected<PackageInfo, std::string> package_info(const ShellConfig& config);

const WindowSpec* find_window(const ShellConfig& config, std::string_view label);

}  // namespace quorin::config
