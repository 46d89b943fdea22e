#include "platform/secure_store/secure_store.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/secure_store/key_file.h"

namespace quorin::secure_store {

namespace {

constexpr std::array<std::uint8_t, 4> magic{'Q', 'S', 'S', '1'};
constexpr std::size_t nonce_size = 12;
constexpr std::size_t tag_size = 16;
constexpr std::size_t overhead = magic.size() + nonce_size + tag_size;
constexpr std::uint64_t input_limit = std::uint64_t{1} << 32;

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Context new_context() { return Context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

// OpenSSL takes int lengths; the input limit keeps every length below 2^32, so feed in chunks.
bool update(EVP_CIPHER_CTX* ctx, std::uint8_t* out, std::span<const std::uint8_t> in) {
  constexpr std::size_t chunk = 1 << 30;
  std::size_t done = 0;
  while (done < in.size()) {
    std::size_t size = std::min(chunk, in.size() - done);
    int written = 0;
    if (EVP_CipherUpdate(ctx, out ? out + done : nullptr, &written, in.data() + done, static_cast<int>(size)) != 1)
      return false;
    done += size;
  }
  return true;
}

bool add_label(EVP_CIPHER_CTX* ctx, std::span<const std::uint8_t> label) {
  return label.empty() || update(ctx, nullptr, label);
}

}  // namespace

std::expected<Bytes, std::string> protect(const std::filesystem::path& key_file, std::span<const std::uint8_t> data,
                                          std::span<const std::uint8_t> label) {
  if (data.size() >= input_limit) return std::unexpected("input too large to protect");
  auto key = read_or_create_key(key_file);
  if (!key) return std::unexpected(key.error());
  Bytes blob(overhead + data.size());
  std::copy(magic.begin(), magic.end(), blob.begin());
  std::uint8_t* nonce = blob.data() + magic.size();
  std::uint8_t* body = nonce + nonce_size;
  std::uint8_t* tag = body + data.size();
  if (RAND_bytes(nonce, static_cast<int>(nonce_size)) != 1) return std::unexpected("no random bytes for a nonce");
  auto ctx = new_context();
  std::array<std::uint8_t, 16> tail{};  // GCM's final step writes nothing
  int final_size = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1 &&
            add_label(ctx.get(), label) && update(ctx.get(), body, data) &&
            EVP_EncryptFinal_ex(ctx.get(), tail.data(), &final_size) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag_size), tag) == 1;
  OPENSSL_cleanse(key->data(), key->size());
  if (!ok) return std::unexpected("encryption failed");
  return blob;
}

std::expected<Bytes, std::string> unprotect(const std::filesystem::path& key_file, std::span<const std::uint8_t> blob,
                                            std::span<const std::uint8_t> label) {
  if (!is_blob(blob) || blob.size() < overhead) return std::unexpected("not a protected blob");
  auto key = read_key(key_file);
  if (!key) return std::unexpected(key.error());
  const std::uint8_t* nonce = blob.data() + magic.size();
  std::span<const std::uint8_t> body(nonce + nonce_size, blob.size() - overhead);
  std::array<std::uint8_t, tag_size> tag{};
  std::copy_n(body.data() + body.size(), tag_size, tag.begin());
  Bytes plain(body.size());
  auto ctx = new_context();
  std::array<std::uint8_t, 16> tail{};  // GCM's final step writes nothing
  int final_size = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1 &&
            add_label(ctx.get(), label) && update(ctx.get(), plain.data(), body) &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag_size), tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), tail.data(), &final_size) == 1;
  OPENSSL_cleanse(key->data(), key->size());
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::unexpected("the blob does not open with this key and label");
  }
  return plain;
}

bool is_blob(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

}  // namespace quorin::secure_store
