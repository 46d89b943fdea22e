#pragma once
// A release published on the local server: its manifest and its package, signed at run time, and
// updater settings that reach them on the virtual clock.
#include <filesystem>
#include <string>

#include "base/json.h"

#include "platform/shell/updater/updater.h"
#include "tests/managed_update/https_server.h"
#include "tests/managed_update/signing.h"
#include "tests/managed_update/virtual_clock.h"

namespace quorin::updater::testing {

inline std::string manifest_text(const std::string& version, const std::string& url, const std::string& signature,
                                 const std::string& notes = "Что нового") {
  return nlohmann::json{{"version", version}, {"notes", notes}, {"url", url}, {"signature", base64(signature)}}.dump();
}

inline Package bytes_of(const std::string& text) { return Package(text.begin(), text.end()); }

struct Releases {
  HttpsServer server;
  SigningKey key;
  VirtualClock clock;
  // The user's data folder of the test; installed versions go below it.
  std::filesystem::path data =
      std::filesystem::temp_directory_path() /
      ("quorin-updater-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  std::filesystem::path versions = data / "versions";

  ~Releases() {
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
  }

  // Serves `version` at /latest.json with `package` at `package_path`, signed for `signed_version`.
  void publish(const std::string& version, const std::string& package, Route package_route = {},
               const std::string& package_path = "/pkg.bin", std::optional<std::string> signed_version = {}) {
    const auto bytes = bytes_of(package);
    server.route("/latest.json",
                 Route{200, manifest_text(version, server.url(package_path),
                                          key.sign(bytes, release_comment(signed_version.value_or(version))))});
    package_route.body = package;
    server.route(package_path, package_route);
  }

  Settings settings() {
    Settings s;
    s.endpoints = {server.url("/latest.json")};
    s.public_key = key.public_key_text();
    s.running = config::SemVer{1, 0, 0};
    s.versions = VersionStore{versions, &clock};
    s.extra_anchors = HttpsServer::ca_pem();
    s.clock = &clock;
    return s;
  }

  std::unique_ptr<Updater> updater(Duration request_limit = std::chrono::seconds(10)) {
    auto built = build_updater(settings(), request_limit);
    if (!built) throw std::runtime_error(built.error());
    return std::move(*built);
  }
};

}  // namespace quorin::updater::testing
