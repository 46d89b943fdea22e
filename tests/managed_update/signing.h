#pragma once
// A release signing key made at run time, and minisign key and signature texts made with it.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace quorin::updater::testing {

inline std::string base64(std::span<const std::uint8_t> bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}
inline std::string base64(std::string_view text) {
  return base64(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

class SigningKey {
 public:
  SigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {
    RAND_bytes(id_.data(), static_cast<int>(id_.size()));
  }

  std::string public_key_text() const {
    std::array<std::uint8_t, 32> raw{};
    std::size_t size = raw.size();
    EVP_PKEY_get_raw_public_key(key_.get(), raw.data(), &size);
    std::string blob = "Ed";
    blob.append(reinterpret_cast<const char*>(id_.data()), id_.size());
    blob.append(reinterpret_cast<const char*>(raw.data()), raw.size());
    return "untrusted comment: minisign public key\n" + base64(blob) + "\n";
  }

  // `prehashed`: the "ED" form over the BLAKE2b-512 digest of the bytes.
  std::string sign(std::span<const std::uint8_t> bytes, const std::string& trusted_comment,
                   bool prehashed = false) const {
    std::string message(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (prehashed) {
      std::array<std::uint8_t, 64> digest{};
      unsigned size = 0;
      EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_blake2b512(), nullptr);
      message.assign(reinterpret_cast<const char*>(digest.data()), digest.size());
    }
    const std::string signature = raw_sign(message);
    std::string blob = prehashed ? "ED" : "Ed";
    blob.append(reinterpret_cast<const char*>(id_.data()), id_.size());
    blob += signature;
    const std::string global = raw_sign(signature + trusted_comment);
    return "untrusted comment: signature from minisign secret key\n" + base64(blob) +
           "\ntrusted comment: " + trusted_comment + "\n" + base64(global) + "\n";
  }

 private:
  std::string raw_sign(const std::string& message) const {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
    std::string out(64, '\0');
    std::size_t size = out.size();
    EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(out.data()), &size,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    return out;
  }

  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key_;
  std::array<std::uint8_t, 8> id_{};
};

inline std::string release_comment(const std::string& version) {
  return "timestamp:1767225600\tfile:quorin-" + version + ".update\tversion:" + version;
}

}  // namespace quorin::updater::testing
