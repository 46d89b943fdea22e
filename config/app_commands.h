#pragma once
// The program's own commands, each named once: the dispatcher that serves it, the path by which it
// is answered and the permissions of the program's group that allow it. The rows follow the order
// in which the permissions list their commands; the dispatchers derive their own order.
#include <array>
#include <cstdint>
#include <string_view>

namespace quorin::config {

enum class Dispatcher : std::uint8_t { media, main };
enum class ReplyPath : std::uint8_t { at_once, posted, two_stage, task };

// The permissions of the program's group, one bit each.
using AppPermissions = std::uint8_t;
inline constexpr AppPermissions allow_finish_app_login = 1 << 0;
inline constexpr AppPermissions allow_login_ui_ready = 1 << 1;
inline constexpr AppPermissions allow_main_commands = 1 << 2;
inline constexpr AppPermissions allow_managed_update_owner = 1 << 3;
inline constexpr AppPermissions allow_managed_update_probe = 1 << 4;
inline constexpr AppPermissions allow_offline_diagnose = 1 << 5;
inline constexpr AppPermissions allow_open_login_document = 1 << 6;
inline constexpr AppPermissions allow_overlay_main = 1 << 7;

struct AppPermission {
  AppPermissions bit;
  std::string_view identifier;
};

inline constexpr std::array<AppPermission, 8> kAppPermissions{{
    {allow_finish_app_login, "allow-finish-app-login"},
    {allow_login_ui_ready, "allow-login-ui-ready"},
    {allow_main_commands, "allow-main-commands"},
    {allow_managed_update_owner, "allow-managed-update-owner"},
    {allow_managed_update_probe, "allow-managed-update-probe"},
    {allow_offline_diagnose, "allow-offline-diagnose"},
    {allow_open_login_document, "allow-open-login-document"},
    {allow_overlay_main, "allow-overlay-main"},
}};

struct AppCommand {
  std::string_view name;
  Dispatcher dispatcher;
  ReplyPath path;
  AppPermissions allowed_by;
};

inline constexpr std::array<AppCommand, 62> kAppCommands{{
    {"finish_app_login", Dispatcher::main, ReplyPath::task, allow_finish_app_login},
    {"login_ui_ready", Dispatcher::main, ReplyPath::task, allow_login_ui_ready},
    {"spellcheck_word", Dispatcher::main, ReplyPath::task, allow_main_commands},
    {"spellcheck_add", Dispatcher::main, ReplyPath::task, allow_main_commands},
    {"music_native_status", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"music_preview_begin", Dispatcher::media, ReplyPath::posted, allow_main_commands},
    {"music_preview_sources", Dispatcher::main, ReplyPath::task, allow_main_commands},
    {"music_preview_start", Dispatcher::media, ReplyPath::posted, allow_main_commands},
    {"music_preview_control", Dispatcher::media, ReplyPath::posted, allow_main_commands},
    {"music_native_stop", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"resize_screen_viewer", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"close_screen_viewer", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"control_screen_viewer", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"native_voice_supported", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"native_voice_capabilities", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"native_voice_devices", Dispatcher::main, ReplyPath::task, allow_main_commands},
    {"native_voice_start", Dispatcher::media, ReplyPath::two_stage, allow_main_commands},
    {"native_voice_stop", Dispatcher::media, ReplyPath::two_stage, allow_main_commands},
    {"native_voice_event_ack", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"native_voice_alive", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"screen_native_share_supported", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"screen_native_share_start", Dispatcher::media, ReplyPath::two_stage, allow_main_commands},
    {"screen_native_share_stop", Dispatcher::main, ReplyPath::task, allow_main_commands},
    {"screen_native_share_stats", Dispatcher::main, ReplyPath::task, allow_main_commands},
    {"native_voice_stats", Dispatcher::main, ReplyPath::task, allow_main_commands},
    {"native_voice_set_mic", Dispatcher::media, ReplyPath::posted, allow_main_commands},
    {"native_voice_set_deafen", Dispatcher::media, ReplyPath::posted, allow_main_commands},
    {"native_voice_set_peer_volume", Dispatcher::media, ReplyPath::posted, allow_main_commands},
    {"native_voice_heartbeat", Dispatcher::media, ReplyPath::posted, allow_main_commands},
    {"native_voice_set_screen_volume", Dispatcher::media, ReplyPath::posted, allow_main_commands},
    {"native_voice_set_gate", Dispatcher::media, ReplyPath::posted, allow_main_commands},
    {"native_voice_ptt_follow", Dispatcher::media, ReplyPath::posted, allow_main_commands},
    {"native_voice_set_devices", Dispatcher::media, ReplyPath::two_stage, allow_main_commands},
    {"native_voice_set_processing", Dispatcher::media, ReplyPath::posted, allow_main_commands},
    {"native_voice_set_meters", Dispatcher::media, ReplyPath::posted, allow_main_commands},
    {"diagnose", Dispatcher::main, ReplyPath::task, allow_main_commands | allow_offline_diagnose},
    {"open_logs_dir", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"save_download", Dispatcher::main, ReplyPath::task, allow_main_commands},
    {"screen_audio_supported", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"screen_audio_start", Dispatcher::media, ReplyPath::two_stage, allow_main_commands},
    {"screen_audio_stop", Dispatcher::media, ReplyPath::two_stage, allow_main_commands},
    {"screen_audio_alive", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"screen_audio_stats", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"screen_capture_supported", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"screen_sources_list", Dispatcher::main, ReplyPath::task, allow_main_commands},
    {"screen_capture_start", Dispatcher::media, ReplyPath::two_stage, allow_main_commands},
    {"screen_capture_stop", Dispatcher::media, ReplyPath::two_stage, allow_main_commands},
    {"screen_capture_alive", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"screen_capture_stats", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"screen_audio_ack", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"screen_capture_ack", Dispatcher::main, ReplyPath::at_once, allow_main_commands},
    {"screen_source_shots", Dispatcher::media, ReplyPath::two_stage, allow_main_commands},
    {"screen_source_shots_stop", Dispatcher::media, ReplyPath::two_stage, allow_main_commands},
    {"managed_update_background_supported", Dispatcher::main, ReplyPath::at_once, allow_managed_update_owner},
    {"managed_update_background_status", Dispatcher::main, ReplyPath::at_once, allow_managed_update_owner},
    {"managed_update_status", Dispatcher::main, ReplyPath::at_once, allow_managed_update_owner},
    {"managed_update_download", Dispatcher::main, ReplyPath::task, allow_managed_update_owner},
    {"managed_update_cancel", Dispatcher::main, ReplyPath::at_once, allow_managed_update_owner},
    {"managed_update_install", Dispatcher::main, ReplyPath::task, allow_managed_update_owner},
    {"managed_update_check", Dispatcher::main, ReplyPath::task, allow_managed_update_probe},
    {"open_login_document", Dispatcher::main, ReplyPath::task, allow_open_login_document},
    {"overlay_push", Dispatcher::main, ReplyPath::at_once, allow_overlay_main},
}};

}  // namespace quorin::config
