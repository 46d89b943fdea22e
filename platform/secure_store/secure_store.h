#pragma once
// Protects a small secret for the current user: AES-256-GCM under the user's key file, with an
// optional label bound as associated data (a blob protected with one label opens only with that
// label). Blob: "QSS1", a 12-byte random nonce, the ciphertext, the 16-byte tag.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quorin::secure_store {

using Bytes = std::vector<std::uint8_t>;

// Inputs of 2^32 bytes or more are refused. Creates the key file on first use.
std::expected<Bytes, std::string> protect(const std::filesystem::path& key_file, std::span<const std::uint8_t> data,
                                          std::span<const std::uint8_t> label);

// Fails for a blob of another key or label, a damaged or truncated blob, or a missing or
// refused key file; never creates a key.
std::expected<Bytes, std::string> unprotect(const std::filesystem::path& key_file, std::span<const std::uint8_t> blob,
                                            std::span<const std::uint8_t> label);

// Whether the bytes begin with this store's blob magic (a truncated blob still does).
bool is_blob(std::span<const std::uint8_t> bytes);

}  // namespace quorin::secure_store
