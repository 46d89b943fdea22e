#pragma once
// What the updater's commands are built with: the updater component, the clock of their limits and
// the shell's own-page test. The program's comes from the built-in configuration; tests make theirs.
#include <expected>
#include <functional>
#include <memory>
#include <string>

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

// The configured endpoints and key, the running version, and staging under the user's data folder.
Environment program_environment(PageCheck own_page);

}  // namespace quorin::managed_update
