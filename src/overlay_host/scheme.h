#pragma once
// The overlay page's private scheme: a short allow-list of embedded files, only for the overlay
// window, only for GET, under a strict policy of its own; every other request is an empty 404.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/shell/types.h"

namespace quorin::overlay_host {

inline constexpr std::string_view kOverlayLabel = "game-overlay";
inline constexpr std::string_view kOverlaySchemeUrl = "quorin-overlay://localhost/index.html?overlay=1";

// A stored file as the asset store holds it.
struct StoredFile {
  shell::Bytes body;
  std::string content_type;
};
// The file stored under a key such as "/assets/overlay.js", or none.
using FileLookup = std::function<std::optional<StoredFile>(std::string_view key)>;

struct OverlayResponse {
  int status = 404;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they are sent
  shell::Bytes body;
};

// The image sources the page may show, and the whole policy of a served file.
std::string overlay_content_security_policy();
inline constexpr std::string_view kOverlayPermissionsPolicy = "camera=(), microphone=()";

// Whether a path (without its leading "/") with its query, if any, is one the scheme serves.
bool overlay_path_allowed(std::string_view path, const std::optional<std::string_view>& query);

OverlayResponse serve_overlay_asset(std::string_view webview_label, const shell::SchemeRequest& request,
                                    const FileLookup& lookup);

// What the engine can be handed: the engine attaches no response headers to a scheme's reply, so
// the policy travels as a meta element at the top of the page; Permissions-Policy is kept by the
// overlay window refusing every permission, and nosniff has no road (the type is the store's).
shell::SchemeResponse deliverable(const OverlayResponse& response);

}  // namespace quorin::overlay_host
