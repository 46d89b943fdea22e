#include "src/lib/session/vault.h"

#include <algorithm>

#include "platform/secure_store/key_file.h"
#include "platform/secure_store/secure_store.h"

namespace quorin::session_vault {

namespace {

std::span<const std::uint8_t> label_bytes() {
  return {reinterpret_cast<const std::uint8_t*>(label.data()), label.size()};
}

}  // namespace

std::expected<Bytes, std::string> protect(std::span<const std::uint8_t> plain) {
  auto key = secure_store::user_key_path();
  if (!key) return std::unexpected(key.error());
  return secure_store::protect(*key, plain, label_bytes());
}

std::expected<Bytes, std::string> unprotect(std::span<const std::uint8_t> blob, bool with_label) {
  auto key = secure_store::user_key_path();
  if (!key) return std::unexpected(key.error());
  return secure_store::unprotect(*key, blob, with_label ? label_bytes() : std::span<const std::uint8_t>{});
}

bool looks_protected(std::span<const std::uint8_t> bytes) { return secure_store::is_blob(bytes); }

}  // namespace quorin::session_vault
