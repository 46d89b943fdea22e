#pragma once
// What the updater's commands are built with: the updater component, the clock of their limits and
// the shell's own-page test. The program's comes from the built-in configuration; tests make theirs.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/updater/updater.h"
#include "src/managed_update/origin.h"

namespace quorin::managed_update {

inline constexpr auto kCheckLimit = std::chrono::seconds(10);
// An installer step that has not ended by then is reported as an unknown outcome.
inline constexpr auto kInstallLimit = std::chrono::seconds(120);

struct Environment {
  // An updater whose manifest requests end within the limit.
  std::function<std::expected<std::unique_ptr<updater::Updater>, std::string>(updater::Duration request_limit)> build;
  updater::Clock* clock = &updater::steady_clock();
  PageCheck own_page = nullptr;
};

// What a program run from its build folder may trust besides the release: a key the run script
// made, and manifests of the local stand-in (plain http on this machine only). Its trial versions
// live beside the key, never among the user's own.
struct DevelopmentUpdates {
  std::string key_text;                // the minisign public key file's text
  std::vector<std::string> endpoints;  // in place of the configured ones, when any
  std::filesystem::path versions_folder;
};

// The configured endpoints and key, the running version, and the installed versions under the
// user's data folder.
Environment program_environment(PageCheck own_page, std::optional<DevelopmentUpdates> development = std::nullopt);

// "<data folder>/versions": where installed versions live.
std::expected<std::filesystem::path, std::string> versions_folder();

}  // namespace quorin::managed_update
