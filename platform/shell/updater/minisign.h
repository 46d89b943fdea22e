#pragma once
// Signatures in the minisign format: an Ed25519 key, and signatures over the package bytes (or, in
// the prehashed form, over their BLAKE2b-512 digest) with a trusted comment signed along.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace quorin::updater::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// The key file's text: an "untrusted comment:" line, then the base64 of "Ed", the key id and the key.
std::expected<PublicKey, std::string> parse_public_key(std::string_view text);

// Checks the signature file's text against the bytes; yields the trusted comment it carries.
std::expected<std::string, std::string> verify(const PublicKey& key, std::string_view signature_text,
                                               std::span<const std::uint8_t> bytes);

// Standard base64 with padding; none on any other character.
std::expected<std::string, std::string> decode_base64(std::string_view text);

}  // namespace quorin::updater::minisign
