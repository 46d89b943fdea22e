#pragma once
// The encryption of the session files: the user's secure store with the application's fixed label.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::session_vault {

using Bytes = std::vector<std::uint8_t>;

// 23 ASCII bytes, the same for both files and every installation; files protected under another
// label do not open with it.
inline constexpr std::string_view label = "quorin.session.store.v1";

// Inputs of 2^32 bytes or more fail.
std::expected<Bytes, std::string> protect(std::span<const std::uint8_t> plain);
std::expected<Bytes, std::string> unprotect(std::span<const std::uint8_t> blob, bool with_label);

// Whether the bytes have the secure store's blob form (and so must never be taken as plain text).
bool looks_protected(std::span<const std::uint8_t> bytes);

}  // namespace quorin::session_vault
