#include "config/app_permissions.h"

#include <utility>

namespace quorin::config {
namespace {

PermissionEntry allowing(std::string identifier, std::vector<std::string> commands) {
  PermissionEntry entry;
  entry.identifier = std::move(identifier);
  entry.allow = std::move(commands);
  return entry;
}

}  // namespace

PermissionGroup app_permission_group() {
  PermissionGroup group;
  group.key = std::string(app_group_key);
  auto add = [&group](PermissionEntry entry) {
    std::string id = entry.identifier;
    group.permissions.emplace(std::move(id), std::move(entry));
  };
  add(allowing("allow-finish-app-login", {"finish_app_login"}));
  add(allowing("allow-login-ui-ready", {"login_ui_ready"}));
  add(allowing("allow-main-commands",
               {"spellcheck_word",
                "spellcheck_add",
                "music_native_status",
                "music_preview_begin",
                "music_preview_sources",
                "music_preview_start",
                "music_preview_control",
                "music_native_stop",
                "resize_screen_viewer",
                "close_screen_viewer",
                "control_screen_viewer",
                "native_voice_supported",
                "native_voice_capabilities",
                "native_voice_devices",
                "native_voice_start",
                "native_voice_stop",
                "native_voice_event_ack",
                "native_voice_alive",
                "screen_native_share_supported",
                "screen_native_share_start",
                "screen_native_share_stop",
                "screen_native_share_stats",
                "native_voice_stats",
                "native_voice_set_mic",
                "native_voice_set_deafen",
                "native_voice_set_peer_volume",
                "native_voice_heartbeat",
                "native_voice_set_screen_volume",
                "native_voice_set_gate",
                "native_voice_ptt_follow",
                "native_voice_set_devices",
                "native_voice_set_processing",
                "native_voice_set_meters",
                "diagnose",
                "open_logs_dir",
                "save_download",
                "screen_audio_supported",
                "screen_audio_start",
                "screen_audio_stop",
                "screen_audio_alive",
                "screen_audio_stats",
                "screen_capture_supported",
                "screen_sources_list",
                "screen_capture_start",
                "screen_capture_stop",
                "screen_capture_alive",
                "screen_capture_stats",
                "screen_audio_ack",
                "screen_capture_ack",
                "screen_source_shots",
                "screen_source_shots_stop"}));
  add(allowing("allow-managed-update-owner",
               {"managed_update_background_supported", "managed_update_background_status", "managed_update_status",
                "managed_update_download", "managed_update_cancel", "managed_update_install"}));
  add(allowing("allow-managed-update-probe", {"managed_update_check"}));
  add(allowing("allow-offline-diagnose", {"diagnose"}));
  add(allowing("allow-open-login-document", {"open_login_document"}));
  add(allowing("allow-overlay-main", {"overlay_push"}));
  return group;
}

}  // namespace quorin::config
