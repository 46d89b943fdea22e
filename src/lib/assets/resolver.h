#pragma once
// Serves requests at the application's own origin from the asset store: the key a URL path maps
// to, the fallbacks that let client-side routes load the entry page, the content type, and for
// pages the security policy that admits their scripts by hash.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/shell/spec.h"
#include "src/lib/assets/store.h"

namespace quorin::assets {

// Percent-decodes `text`; a "%" without two hex digits stays as it is. Bytes that do not form
// valid UTF-8 become U+FFFD, one per maximal invalid sequence.
std::string percent_decode_lossy(std::string_view text);

// The store key a request path names: "/" dropped at the end, decoded, "/" dropped at the start,
// "index.html" when nothing is left, then "/" in front.
std::string request_key(std::string_view url_path);

// By the file name's extension, ignoring case; "application/octet-stream" when unknown.
std::string_view content_type(std::string_view key);

// `base_policy` with every hash appended, in order, to its "script-src" directive. A policy
// without that directive is returned unchanged: adding one would narrow what "default-src" allows.
std::string page_policy(std::string_view base_policy, std::span<const std::string_view> hashes);

// The response for a request path, or none when neither the key nor any fallback is stored.
std::optional<shell::AssetResponse> resolve(const Store& store, std::string_view url_path,
                                            std::string_view base_policy);

}  // namespace quorin::assets
