#include "config/capabilities.h"

#include <array>
#include <string_view>

#include "config/app_permissions.h"
#include "config/hosts.h"

namespace quorin::config {
namespace {

constexpr std::array<std::string_view, 9> core_groups{
    "core:app",       "core:event", "core:image",   "core:menu",   "core:path",
    "core:resources", "core:tray",  "core:webview", "core:window",
};

PermissionRef own(std::string_view permission) {
  return {std::string(app_group_key), std::string(permission), std::nullopt};
}

PermissionRef shell(std::string_view group, std::string_view permission) {
  return {std::string(group), std::string(permission), std::nullopt};
}

void add_core_defaults(Capability& capability) {
  for (auto group : core_groups) capability.permissions.push_back(shell(group, "default"));
}

Capability main_window() {
  Capability capability{"main-window", {"main"}, {}, {}};
  capability.permissions = {own("allow-main-commands"), own("allow-managed-update-owner"),
                            own("allow-managed-update-probe"), own("allow-overlay-main")};
  add_core_defaults(capability);
  for (auto single :
       {"allow-close", "allow-minimize", "allow-toggle-maximize", "allow-start-dragging", "allow-set-focus"}) {
    capability.permissions.push_back(shell("core:window", single));
  }
  capability.permissions.push_back(shell("log", "default"));
  capability.permissions.push_back(shell("notification", "default"));
  // The only address the page opens itself: the camera privacy settings, offered when the camera
  // is blocked.
  PermissionRef open_url = shell("opener", "allow-open-url");
  open_url.scope =
      CommandScope{{ScopeValue{ScopeValue::Map{{"url", ScopeValue{std::string("ms-settings:privacy-webcam")}}}}}, {}};
  capability.permissions.push_back(std::move(open_url));
  capability.permissions.push_back(shell("process", "allow-restart"));
  for (auto single : {"allow-check", "allow-download", "allow-install"}) {
    capability.permissions.push_back(shell("updater", single));
  }
  return capability;
}

Capability offline_window() {
  Capability capability{"offline-window", {"offline"}, {}, {own("allow-offline-diagnose")}};
  add_core_defaults(capability);
  return capability;
}

Capability login_window() {
  Capability capability{"login-window", {"login"}, {}, {}};
  for (auto host : {hosts::web_host, hosts::cdn_host, hosts::second_web_host}) {
    std::string origin = "https://" + std::string(host);
    capability.remote_urls.push_back(origin);
    capability.remote_urls.push_back(origin + "/*");
  }
  capability.permissions = {own("allow-login-ui-ready"), own("allow-open-login-document"),
                            own("allow-finish-app-login")};
  return capability;
}

}  // namespace

std::vector<Capability> app_capabilities() { return {main_window(), offline_window(), login_window()}; }

}  // namespace quorin::config
