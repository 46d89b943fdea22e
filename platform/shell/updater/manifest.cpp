#include "platform/shell/updater/manifest.h"

#include "base/json.h"

#include "config/url.h"
#include "platform/shell/updater/https_get.h"
#include "platform/shell/updater/minisign.h"

namespace quorin::updater {

namespace {

constexpr std::size_t kUrlBytes = 2048;
constexpr std::size_t kSignatureBase64 = 8192;

using Json = nlohmann::json;

std::expected<std::string, std::string> text_field(const Json& manifest, const char* key, std::size_t limit) {
  auto found = manifest.find(key);
  if (found == manifest.end() || !found->is_string()) return std::unexpected(std::string("manifest has no ") + key);
  const auto& text = found->get_ref<const std::string&>();
  if (text.empty() || text.size() > limit) return std::unexpected(std::string("manifest ") + key + " out of bounds");
  return text;
}

}  // namespace

std::expected<Release, std::string> parse_manifest(std::string_view body, bool loopback_http) {
  if (body.size() > kManifestBytes) return std::unexpected("manifest too large");
  // Depth is bounded by the size: 64 KiB of brackets stays well inside the parser's recursion.
  Json manifest = Json::parse(body, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) return std::unexpected("manifest is not a JSON object");

  auto version = text_field(manifest, "version", 64);
  if (!version) return std::unexpected(version.error());
  auto parsed = config::parse_semver(*version);
  if (!parsed) return std::unexpected("manifest version: " + parsed.error());

  auto url = text_field(manifest, "url", kUrlBytes);
  if (!url) return std::unexpected(url.error());
  auto address = config::parse_url(*url);
  const bool plain_allowed =
      loopback_http && address && address->scheme == "http" && address->host && is_loopback_host(*address->host);
  if (!address || (address->scheme != "https" && !plain_allowed) || !address->host || address->host->empty())
    return std::unexpected("manifest url is not an https address");

  auto signature = text_field(manifest, "signature", kSignatureBase64);
  if (!signature) return std::unexpected(signature.error());
  auto signature_text = minisign::decode_base64(*signature);
  if (!signature_text) return std::unexpected("manifest signature is not base64");

  std::optional<std::string> notes;
  if (auto found = manifest.find("notes"); found != manifest.end() && !found->is_null()) {
    if (!found->is_string()) return std::unexpected("manifest notes are not text");
    notes = found->get<std::string>();
  }
  return Release{*parsed, *version, std::move(notes), *url, std::move(*signature_text)};
}

}  // namespace quorin::updater
