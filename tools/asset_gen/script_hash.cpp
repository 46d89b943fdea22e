/*
 * Hashes exactly the bytes it is given with SHA-256 and puts the Base64 digest between the quotes
 * of the expression; the text overload only reinterprets its characters and calls the byte one.
 */
#include "tools/asset_gen/script_hash.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace quorin::asset_gen {

std::string script_hash(std::span<const unsigned char> bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(bytes.data(), bytes.size(), digest);
  // The 32 digest bytes become 44 characters, and EVP_EncodeBlock also writes a NUL that its
  // result does not count.
  unsigned char base64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<const char*>(base64), static_cast<std::size_t>(length)) + "'";
}

std::string script_hash(std::string_view text) {
  return script_hash({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
}

}  // namespace quorin::asset_gen
