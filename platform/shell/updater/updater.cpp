/*
 * Finds, fetches and vets a newer version over HTTPS, then hands it to the version store.
 * build_updater refuses faulty settings up front and returns an object meant to be driven in the
 * order check, download, install, the Update from check being passed to both later calls. Failures
 * come back as values, with the endpoint or the stage named in the text. A package is returned
 * only when its signature holds and the signed comment names the offered version.
 */
#include "platform/shell/updater/updater.h"

#include "platform/shell/updater/manifest.h"
#include "platform/shell/updater/minisign.h"

namespace quorin::updater {

namespace {

// 256 MiB (256 * 1024 * 1024). It is compared with the size before a chunk is added, so the buffer
// can end up to one chunk above it.
constexpr std::uint64_t kPackageCeiling = 268'435'456;

// Keeps its own copy of the settings, but the clocks in them are plain pointers and have to
// outlive this object.
class HttpsUpdater final : public Updater {
 public:
  HttpsUpdater(Settings settings, minisign::PublicKey key, std::optional<minisign::PublicKey> development_key,
               std::shared_ptr<Trust> trust, Duration request_limit)
      : settings_(std::move(settings)),
        key_(key),
        development_key_(development_key),
        trust_(std::move(trust)),
        request_limit_(request_limit) {}

  std::expected<std::optional<Update>, std::string> check() override {
    // Joined with "; " and returned only when no endpoint gave a usable manifest; one success
    // discards it.
    std::string failures;
    // One limit for the whole check: a silent first endpoint leaves the second only what remains.
    const Instant deadline = settings_.clock->now() + request_limit_;
    for (const auto& endpoint : settings_.endpoints) {
      // Worked out anew for each endpoint: with a limit of 10 s, a first endpoint that takes 7 s
      // leaves 3 s for the second.
      const Duration left = deadline - settings_.clock->now();
      if (left <= Duration::zero()) {
        failures += (failures.empty() ? "" : "; ") + endpoint + ": no time left for the check";
        break;
      }
      auto release = fetch_manifest(endpoint, left);
      if (!release) {
        failures += (failures.empty() ? "" : "; ") + release.error();
        continue;
      }
      // The first manifest that parses settles the check, even when it offers nothing. An equal or
      // older version, or one on the bad list, gives an empty optional rather than an error, and
      // later endpoints are not asked.
      if (release->version <= settings_.running || is_bad(settings_.versions.folder, release->version_text))
        return std::optional<Update>{};
      return std::optional<Update>{Update{release->version_text, release->notes, release->url, release->signature}};
    }
    // The fixed text covers an empty endpoint list, which build_updater already refuses.
    return std::unexpected(failures.empty() ? std::string("no update endpoint") : failures);
  }

  std::expected<Package, Failure> download(const Update& update, const DownloadHooks& hooks, Duration limit) override {
    Package package;
    GetRequest request{update.download_url, "application/octet-stream", limit, trust_, settings_.loopback_http};
    GetHooks get{hooks.drive, [&](std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> announced) {
                   // Room for the announced length at once; the caller stops the download past its
                   // limit, and this keeps memory bounded even so.
                   if (package.empty() && announced && *announced <= kPackageCeiling) package.reserve(*announced);
                   // Past the ceiling the chunks are dropped but still reported to on_chunk, so
                   // the caller goes on seeing the real count. A package cut short this way no
                   // longer matches its signature.
                   if (package.size() <= kPackageCeiling) package.insert(package.end(), chunk.begin(), chunk.end());
                   hooks.on_chunk(chunk.size(), announced);
                 }};
    if (auto got = https_get(request, *settings_.clock, get); !got) return std::unexpected(got.error());
    // Comes before the signature check: it tells the caller that the bytes have arrived, not that
    // they were accepted.
    hooks.on_finished();
    // A good signature yields its trusted comment, which is needed below. The development key is
    // tried only after the main key fails, and the error reported is then the one from the last
    // key tried.
    auto comment = minisign::verify(key_, update.signature, package);
    if (!comment && development_key_) comment = minisign::verify(*development_key_, update.signature, package);
    if (!comment) return std::unexpected(Failure{"signature: " + comment.error(), {}});
    // A valid signature alone is not enough: an older signed package offered under a newer version
    // number is refused here, because its comment names the older version.
    if (auto signed_version = check_signed_version(*comment, update.version, settings_.running); !signed_version)
      return std::unexpected(Failure{"signature: " + signed_version.error(), {}});
    return package;
  }

  // Takes the bytes as they are and checks no signature, so they have to be the ones download
  // returned for this same update.
  std::expected<void, std::string> install(const Update& update, std::span<const std::uint8_t> package) override {
    return install_version(settings_.versions, update.version, package);
  }

 private:
  std::expected<Release, std::string> fetch_manifest(const std::string& endpoint, Duration limit) {
    std::string body;
    bool too_large = false;
    GetRequest request{endpoint, "application/json", limit, trust_, settings_.loopback_http};
    // Answers false once the body has grown too large, which is how the chunk callback below gets
    // the transfer stopped.
    GetHooks hooks{[&](const std::function<void()>&) { return !too_large; },
                   [&](std::span<const std::uint8_t> chunk, std::optional<std::uint64_t>) {
                     // A chunk that would cross the limit is dropped whole, while a body of
                     // exactly kManifestBytes still passes. Once set, too_large stays set, so a
                     // body with a gap in it is never parsed.
                     if (body.size() + chunk.size() > kManifestBytes)
                       too_large = true;
                     else
                       body.append(chunk.begin(), chunk.end());
                   }};
    auto got = https_get(request, *settings_.clock, hooks);
    // Tested before the transfer's own result, since a transfer stopped on purpose may also report
    // an error and the size is the real cause.
    if (too_large) return std::unexpected(endpoint + ": manifest too large");
    if (!got) return std::unexpected(endpoint + ": " + got.error().text);
    auto release = parse_manifest(body, settings_.loopback_http);
    if (!release) return std::unexpected(endpoint + ": " + release.error());
    return release;
  }

  Settings settings_;
  minisign::PublicKey key_;
  std::optional<minisign::PublicKey> development_key_;
  std::shared_ptr<Trust> trust_;
  Duration request_limit_;
};

}  // namespace

// Walks the comment field by field. With "timestamp:5", a tab and "version:1.4.0", the first field
// is passed over and the second yields "1.4.0", which must equal the offered text exactly and be
// above the running version.
std::expected<void, std::string> check_signed_version(std::string_view trusted_comment, const std::string& version,
                                                      const config::SemVer& running) {
  std::optional<std::string_view> signed_version;
  while (!trusted_comment.empty()) {
    const auto end = trusted_comment.find_first_of("\t ");
    const auto field = trusted_comment.substr(0, end);
    if (field.starts_with("version:")) {
      // A second version field is refused even when it repeats the first, so there is never a
      // choice of which one counts.
      if (signed_version) return std::unexpected("the trusted comment names two versions");
      // 8 is the length of "version:". Nothing after the colon gives an empty text, which still
      // counts as a named version.
      signed_version = field.substr(8);
    }
    // Has to come before the next step: npos + 1 wraps to 0, so nothing would be removed and the
    // loop would not end.
    if (end == std::string_view::npos) break;
    trusted_comment.remove_prefix(end + 1);
  }
  if (!signed_version) return std::unexpected("the trusted comment names no version");
  if (*signed_version != version) return std::unexpected("signed for version " + std::string(*signed_version));
  auto parsed = config::parse_semver(*signed_version);
  if (!parsed || *parsed <= running) return std::unexpected("signed version is not newer than the running one");
  return {};
}

std::expected<std::unique_ptr<Updater>, std::string> build_updater(const Settings& settings, Duration request_limit) {
  if (settings.endpoints.empty()) return std::unexpected("no update endpoint");
  auto key = minisign::parse_public_key(settings.public_key);
  if (!key) return std::unexpected("update key: " + key.error());
  std::optional<minisign::PublicKey> development_key;
  // An empty text means no second key, while one that does not parse stops the build instead of
  // being ignored.
  if (!settings.development_key.empty()) {
    auto parsed = minisign::parse_public_key(settings.development_key);
    if (!parsed) return std::unexpected("development update key: " + parsed.error());
    development_key = *parsed;
  }
  // Two separate clocks: the first times the requests, the second the start of an unpacked
  // program. Both are dereferenced later without a test.
  if (!settings.clock || !settings.versions.clock) return std::unexpected("no clock");
  auto trust = make_trust(settings.extra_anchors);
  if (!trust) return std::unexpected(trust.error());
  return std::make_unique<HttpsUpdater>(settings, *key, development_key, std::move(*trust), request_limit);
}

// Works on its own copy of the base settings, so a failure halfway leaves the caller's unchanged.
std::expected<Settings, std::string> with_plugin_settings(Settings base, const nlohmann::ordered_json& plugin) {
  auto endpoints = plugin.find("endpoints");
  auto pubkey = plugin.find("pubkey");
  if (endpoints == plugin.end() || !endpoints->is_array() || pubkey == plugin.end() || !pubkey->is_string())
    return std::unexpected("updater settings need endpoints and pubkey");
  // The configured list replaces the base one instead of adding to it. An empty array passes here
  // and is refused in build_updater.
  base.endpoints.clear();
  for (const auto& endpoint : *endpoints) {
    if (!endpoint.is_string()) return std::unexpected("updater endpoint is not text");
    base.endpoints.push_back(endpoint.get<std::string>());
  }
  // Only the base64 layer is undone here; whether the text is a valid key shows in build_updater.
  auto key = minisign::decode_base64(pubkey->get<std::string>());
  if (!key) return std::unexpected("updater pubkey is not base64");
  base.public_key = std::move(*key);
  return base;
}

}  // namespace quorin::updater
