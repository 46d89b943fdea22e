#pragma once
// The setup hook: runs once on the main thread after the shell is built and before any window
// exists; logging, shared records, page listeners, tray, overlay inbox and the main window, in
// a fixed order. An error stops the start.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/shell_config.h"
#include "platform/shell/app.h"
#include "src/lib/assets/store.h"

namespace quorin {

struct SetupInput {
  std::string product_name;
  std::filesystem::path log_folder;
  std::vector<config::WindowSpec> windows;
  std::optional<shell::Bytes> default_icon_png;
  assets::Store assets;
  std::string identifier;  // the application's, as the configuration gives it
};

std::expected<void, std::string> setup_app(shell::App& app, const SetupInput& input);

}  // namespace quorin
