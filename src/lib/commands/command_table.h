#pragma once
// Every command the page may invoke, with the dispatcher that serves it and the path by which it
// is answered, in the order the two dispatchers list them. A name is served only once its body is
// built; until then the shell answers it as not found.
#include <array>
#include <cstdint>
#include <string_view>

namespace quorin::commands {

enum class Dispatcher : std::uint8_t { media, main };
enum class ReplyPath : std::uint8_t { at_once, posted, two_stage, task };

struct CommandEntry {
  std::string_view name;
  Dispatcher dispatcher;
  ReplyPath path;
};

inline constexpr std::size_t kMediaCommands = 22;
inline constexpr std::size_t kMainCommands = 40;

inline constexpr std::array<CommandEntry, kMediaCommands + kMainCommands> kCommandTable{{
    // media_invoke_handler
    {"music_preview_begin", Dispatcher::media, ReplyPath::posted},
    {"music_preview_control", Dispatcher::media, ReplyPath::posted},
    {"music_preview_start", Dispatcher::media, ReplyPath::posted},
    {"native_voice_heartbeat", Dispatcher::media, ReplyPath::posted},
    {"native_voice_ptt_follow", Dispatcher::media, ReplyPath::posted},
    {"native_voice_set_deafen", Dispatcher::media, ReplyPath::posted},
    {"native_voice_set_devices", Dispatcher::media, ReplyPath::two_stage},
    {"native_voice_set_gate", Dispatcher::media, ReplyPath::posted},
    {"native_voice_set_meters", Dispatcher::media, ReplyPath::posted},
    {"native_voice_set_mic", Dispatcher::media, ReplyPath::posted},
    {"native_voice_set_peer_volume", Dispatcher::media, ReplyPath::posted},
    {"native_voice_set_processing", Dispatcher::media, ReplyPath::posted},
    {"native_voice_set_screen_volume", Dispatcher::media, ReplyPath::posted},
    {"native_voice_start", Dispatcher::media, ReplyPath::two_stage},
    {"native_voice_stop", Dispatcher::media, ReplyPath::two_stage},
    {"screen_audio_start", Dispatcher::media, ReplyPath::two_stage},
    {"screen_audio_stop", Dispatcher::media, ReplyPath::two_stage},
    {"screen_capture_start", Dispatcher::media, ReplyPath::two_stage},
    {"screen_capture_stop", Dispatcher::media, ReplyPath::two_stage},
    {"screen_native_share_start", Dispatcher::media, ReplyPath::two_stage},
    {"screen_source_shots", Dispatcher::media, ReplyPath::two_stage},
    {"screen_source_shots_stop", Dispatcher::media, ReplyPath::two_stage},
    // invoke_handler
    {"close_screen_viewer", Dispatcher::main, ReplyPath::at_once},
    {"control_screen_viewer", Dispatcher::main, ReplyPath::at_once},
    {"diagnose", Dispatcher::main, ReplyPath::task},
    {"finish_app_login", Dispatcher::main, ReplyPath::task},
    {"login_ui_ready", Dispatcher::main, ReplyPath::task},
    {"managed_update_background_status", Dispatcher::main, ReplyPath::at_once},
    {"managed_update_background_supported", Dispatcher::main, ReplyPath::at_once},
    {"managed_update_cancel", Dispatcher::main, ReplyPath::at_once},
    {"managed_update_check", Dispatcher::main, ReplyPath::task},
    {"managed_update_download", Dispatcher::main, ReplyPath::task},
    {"managed_update_install", Dispatcher::main, ReplyPath::task},
    {"managed_update_status", Dispatcher::main, ReplyPath::at_once},
    {"music_native_status", Dispatcher::main, ReplyPath::at_once},
    {"music_native_stop", Dispatcher::main, ReplyPath::at_once},
    {"music_preview_sources", Dispatcher::main, ReplyPath::task},
    {"native_voice_alive", Dispatcher::main, ReplyPath::at_once},
    {"native_voice_capabilities", Dispatcher::main, ReplyPath::at_once},
    {"native_voice_devices", Dispatcher::main, ReplyPath::task},
    {"native_voice_event_ack", Dispatcher::main, ReplyPath::at_once},
    {"native_voice_stats", Dispatcher::main, ReplyPath::task},
    {"native_voice_supported", Dispatcher::main, ReplyPath::at_once},
    {"open_login_document", Dispatcher::main, ReplyPath::task},
    {"open_logs_dir", Dispatcher::main, ReplyPath::at_once},
    {"overlay_push", Dispatcher::main, ReplyPath::at_once},
    {"resize_screen_viewer", Dispatcher::main, ReplyPath::at_once},
    {"save_download", Dispatcher::main, ReplyPath::task},
    {"screen_audio_ack", Dispatcher::main, ReplyPath::at_once},
    {"screen_audio_alive", Dispatcher::main, ReplyPath::at_once},
    {"screen_audio_stats", Dispatcher::main, ReplyPath::at_once},
    {"screen_audio_supported", Dispatcher::main, ReplyPath::at_once},
    {"screen_capture_ack", Dispatcher::main, ReplyPath::at_once},
    {"screen_capture_alive", Dispatcher::main, ReplyPath::at_once},
    {"screen_capture_stats", Dispatcher::main, ReplyPath::at_once},
    {"screen_capture_supported", Dispatcher::main, ReplyPath::at_once},
    {"screen_native_share_stats", Dispatcher::main, ReplyPath::task},
    {"screen_native_share_stop", Dispatcher::main, ReplyPath::task},
    {"screen_native_share_supported", Dispatcher::main, ReplyPath::at_once},
    {"screen_sources_list", Dispatcher::main, ReplyPath::task},
    {"spellcheck_add", Dispatcher::main, ReplyPath::task},
    {"spellcheck_word", Dispatcher::main, ReplyPath::task},
}};

// The entry of a name, or null when no dispatcher lists it.
constexpr const CommandEntry* find_command(std::string_view name) {
  for (const auto& entry : kCommandTable)
    if (entry.name == name) return &entry;
  return nullptr;
}

}  // namespace quorin::commands
