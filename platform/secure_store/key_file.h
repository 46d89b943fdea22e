#pragma once
// The per-user key of the secure store: 32 random bytes in a file that only its owner may read
// (mode 0600 in a folder of mode 0700). The file is created atomically: written under a private
// temporary name and linked into place, so a reader never sees half a key and two first users
// agree on one key.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace quorin::secure_store {

using Key = std::array<std::uint8_t, 32>;

// $XDG_CONFIG_HOME/quorin-secure-store/user.key, or ~/.config/quorin-secure-store/user.key.
std::expected<std::filesystem::path, std::string> user_key_path();

// Reads the key; refuses a file that is not a regular file of exactly 32 bytes owned by the
// current user with no permission bits for group or others.
std::expected<Key, std::string> read_key(const std::filesystem::path& path);

// Reads the key, creating it (and its folder) first when it does not exist yet.
std::expected<Key, std::string> read_or_create_key(const std::filesystem::path& path);

}  // namespace quorin::secure_store
