#pragma once
// Puts a verified package where the next start can find it, without ever running it: a file only
// its owner can read, complete on disk before it takes its name.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace quorin::updater {

// Writes `bytes` to "<folder>/<name>" through a fresh file in the same folder (mode 0600, synced,
// renamed into place, the folder synced). The folder is made (mode 0700) when missing.
std::expected<std::filesystem::path, std::string> stage_package(const std::filesystem::path& folder,
                                                                const std::string& name,
                                                                std::span<const std::uint8_t> bytes);

}  // namespace quorin::updater
