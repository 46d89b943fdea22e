#pragma once
// The update manifest an endpoint serves, as JSON:
//   {"version": "1.4.0", "notes": "...", "pub_date": "...", "url": "https://...", "signature": "..."}
// where "signature" is the base64 of the package's minisign signature file and "notes" and
// "pub_date" may be absent or null. Unknown keys are ignored.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "config/semver.h"

namespace quorin::updater {

inline constexpr std::size_t kManifestBytes = 65'536;

struct Release {
  config::SemVer version;
  std::string version_text;
  std::optional<std::string> notes;
  std::string url;        // https only
  std::string signature;  // the signature file's text
};

// `loopback_http`: the package may also lie on plain http on this machine (see GetRequest).
std::expected<Release, std::string> parse_manifest(std::string_view body, bool loopback_http = false);

}  // namespace quorin::updater
