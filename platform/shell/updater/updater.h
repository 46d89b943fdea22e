#pragma once
// The shell's updater plug-in: reads the update manifest from the configured endpoints, downloads
// the package and checks its signature with the configured key, and installs it: the package is
// the program's install tree, unpacked as a new version beside the others (versions.h).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json.h"

#include "config/semver.h"
#include "platform/shell/updater/clock.h"
#include "platform/shell/updater/https_get.h"
#include "platform/shell/updater/versions.h"

namespace quorin::updater {

using Package = std::vector<std::uint8_t>;

struct Update {
  std::string version;
  std::optional<std::string> notes;
  std::string download_url;
  std::string signature;  // the signature file's text
};

struct Settings {
  std::vector<std::string> endpoints;  // tried in order; the first good manifest counts
  std::string public_key;              // the minisign key file's text
  // A second key a development program trusts as well (the key file's text); empty in a release.
  std::string development_key;
  config::SemVer running;
  VersionStore versions;
  std::string extra_anchors;  // PEM; only tests name any
  // Plain http to this machine's own addresses (a development program's local stand-in).
  bool loopback_http = false;
  Clock* clock = &steady_clock();
};

struct DownloadHooks {
  std::function<bool(std::function<void()> wake)> drive;  // as GetHooks::drive
  std::function<void(std::size_t chunk, std::optional<std::uint64_t> announced)> on_chunk;
  std::function<void()> on_finished;  // every byte is in; verification follows
};

class Updater {
 public:
  virtual ~Updater() = default;
  // The update the manifest offers when its version is newer than the running one and has not
  // failed to start before, else none.
  virtual std::expected<std::optional<Update>, std::string> check() = 0;
  // The package bytes once their signature holds for this update's version.
  virtual std::expected<Package, Failure> download(const Update& update, const DownloadHooks& hooks,
                                                   Duration limit) = 0;
  virtual std::expected<void, std::string> install(const Update& update, std::span<const std::uint8_t> package) = 0;
};

// `request_limit` bounds a whole check, however many endpoints it asks.
std::expected<std::unique_ptr<Updater>, std::string> build_updater(const Settings& settings, Duration request_limit);

// The plug-in's configured settings {"endpoints": [...], "pubkey": base64 of the key text} onto `base`.
std::expected<Settings, std::string> with_plugin_settings(Settings base, const nlohmann::ordered_json& plugin);

// The signed trusted comment must carry "version:<the update's version>" among its tab- or
// space-separated fields, and that version must be newer than the running one.
std::expected<void, std::string> check_signed_version(std::string_view trusted_comment, const std::string& version,
                                                      const config::SemVer& running);

}  // namespace quorin::updater
