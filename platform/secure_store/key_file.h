#pragma once
// The per-user key of the secure store: 32 random bytes in a file that only its owner may read
// (mode 0600 in a folder of the owner's that nobody else may enter). The file is created
// atomically: written under a private temporary name and put in place without replacing, so a
// reader never sees half a key and two first users agree on one key.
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
// current user with no permission bits for group or others, and a folder that is not the current
// user's or has any permission bit for group or others.
std::expected<Key, std::string> read_key(const std::filesystem::path& path);

// The calls that put a finished temporary key file in place, relative to the open key folder;
// each fails with EEXIST rather than replace a key another process made first. File systems
// without hard links refuse the first (EPERM, ENOTSUP) and some refuse the second too (EINVAL);
// the key is then created in place with O_EXCL. Tests swap them to play such a file system.
struct PlaceCalls {
  int (*link)(int folder, const char* from, const char* to);
  int (*rename_noreplace)(int folder, const char* from, const char* to);
};
PlaceCalls system_place_calls();

// Reads the key, creating it (and its folder) first when it does not exist yet. The folder is
// held to the rules of read_key.
std::expected<Key, std::string> read_or_create_key(const std::filesystem::path& path,
                                                   const PlaceCalls& calls = system_place_calls());

}  // namespace quorin::secure_store
