#include "platform/shell/updater/minisign.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <openssl/evp.h>

namespace quorin::updater::minisign {

namespace {

constexpr std::size_t kSignatureText = 4096;
constexpr std::size_t kSignatureBytes = 64;

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string_view trim_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  return line;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    lines.push_back(trim_line_end(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool ed25519_holds(const PublicKey& key, std::span<const std::uint8_t> signature,
                   std::span<const std::uint8_t> message) {
  std::unique_ptr<EVP_PKEY, KeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
  std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
  if (!pkey || !context) return false;
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

std::expected<std::array<std::uint8_t, 64>, std::string> blake2b_512(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, 64> digest{};
  unsigned size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_blake2b512(), nullptr) != 1 ||
      size != digest.size())
    return std::unexpected("BLAKE2b-512 unavailable");
  return digest;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::expected<std::string, std::string> decode_base64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::unexpected("not base64");
  const bool allowed = std::ranges::all_of(text, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
  });
  const auto first_pad = text.find('=');
  if (!allowed || (first_pad != std::string_view::npos && first_pad < text.size() - 2) ||
      (first_pad == text.size() - 2 && text.back() != '='))
    return std::unexpected("not base64");
  std::string out(text.size() / 4 * 3, '\0');
  const int written =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (written < 0) return std::unexpected("not base64");
  out.resize(static_cast<std::size_t>(written) - (text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0));
  return out;
}

std::expected<PublicKey, std::string> parse_public_key(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() != 2 || !lines[0].starts_with("untrusted comment:")) return std::unexpected("malformed public key");
  auto raw = decode_base64(lines[1]);
  if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed") return std::unexpected("malformed public key");
  PublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

std::expected<std::string, std::string> verify(const PublicKey& key, std::string_view signature_text,
                                               std::span<const std::uint8_t> bytes) {
  if (signature_text.size() > kSignatureText) return std::unexpected("signature too long");
  const auto lines = lines_of(signature_text);
  constexpr std::string_view trusted_prefix = "trusted comment: ";
  if (lines.size() != 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(trusted_prefix))
    return std::unexpected("malformed signature");
  auto raw = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  if (!raw || raw->size() != 2 + 8 + kSignatureBytes || !global || global->size() != kSignatureBytes)
    return std::unexpected("malformed signature");
  const std::string_view algorithm = std::string_view(*raw).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return std::unexpected("unsupported signature algorithm");
  if (std::memcmp(key.key_id.data(), raw->data() + 2, key.key_id.size()) != 0)
    return std::unexpected("signature made with another key");
  const auto signature = bytes_of(*raw).subspan(10);

  bool holds = false;
  if (algorithm == "ED") {
    auto digest = blake2b_512(bytes);
    if (!digest) return std::unexpected(digest.error());
    holds = ed25519_holds(key, signature, *digest);
  } else {
    holds = ed25519_holds(key, signature, bytes);
  }
  if (!holds) return std::unexpected("signature does not match the package");

  const std::string_view comment = lines[2].substr(trusted_prefix.size());
  std::vector<std::uint8_t> signed_comment(signature.begin(), signature.end());
  signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
  if (!ed25519_holds(key, bytes_of(*global), signed_comment)) return std::unexpected("trusted comment not signed");
  return std::string(comment);
}

}  // namespace quorin::updater::minisign
