#pragma once
// The installed versions under the user's data folder: "<folder>/<version>/" each holds one
// install tree, "<folder>/current" names the one to start, and "<folder>/bad" lists the versions
// that failed to start, never started or offered again.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "config/semver.h"
#include "platform/shell/updater/clock.h"

namespace quorin::updater {

inline constexpr std::string_view kProgramName = "quorin";
// How long an installed program may take to answer its version before it counts as not starting.
inline constexpr auto kStartLimit = std::chrono::seconds(10);

// Writes the bytes to the open file; false with errno set when the disk takes no more.
using WriteFile = std::function<bool(int fd, std::span<const std::uint8_t> bytes)>;

struct VersionStore {
  std::filesystem::path folder;
  Clock* clock = &steady_clock();
  Duration start_limit = kStartLimit;
  WriteFile write;  // none: every byte written and synced
};

// Unpacks the archive into a fresh folder, checks that its program answers `version`, then makes
// it the current one and keeps it and the one before. Any failure leaves no trace of the new tree
// and the current version as it was.
std::expected<void, std::string> install_version(const VersionStore& store, const std::string& version,
                                                 std::span<const std::uint8_t> archive);

// The program to start instead of the running one: the current version (then the other kept one)
// when it is newer than `running` and answers its version in time. A version that does not is
// marked bad on the way.
std::optional<std::filesystem::path> program_to_start(const VersionStore& store, const config::SemVer& running);

bool is_bad(const std::filesystem::path& folder, std::string_view version);
void mark_bad(const std::filesystem::path& folder, std::string_view version);

}  // namespace quorin::updater
