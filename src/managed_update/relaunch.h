#pragma once
// At start, an installed version newer than the running program takes its place: one exec, and a
// program started so never starts another.
#include "config/semver.h"
#include "platform/shell/updater/versions.h"

namespace quorin::managed_update {

// Set for the started version only; it takes the variable out at once, so its own restart looks
// for newer versions again.
inline constexpr const char* kStartedVariable = "QUORIN_STARTED_VERSION";

// Returns only when this program goes on: nothing newer answered in time, or the exec failed (that
// version is then marked bad).
void start_installed_version(char** argv, const updater::VersionStore& store, const config::SemVer& running);

// The same over `folder` and the program's own version.
void start_installed_version(char** argv, const std::filesystem::path& folder);

}  // namespace quorin::managed_update
