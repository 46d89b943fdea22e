#include "config/shell_commands.h"

#include <array>

namespace quorin::config {
namespace {

using namespace std::string_view_literals;

constexpr std::array app_default{
    "plugin:app|version"sv,           "plugin:app|name"sv,
    "plugin:app|identifier"sv,        "plugin:app|bundle_type"sv,
    "plugin:app|shell_version"sv,     "plugin:app|supports_multiple_windows"sv,
    "plugin:app|register_listener"sv, "plugin:app|remove_listener"sv,
};

constexpr std::array event_default{
    "plugin:event|emit"sv,
    "plugin:event|emit_to"sv,
    "plugin:event|listen"sv,
    "plugin:event|unlisten"sv,
};

constexpr std::array image_default{
    "plugin:image|new"sv,  "plugin:image|from_bytes"sv, "plugin:image|from_path"sv,
    "plugin:image|rgba"sv, "plugin:image|size"sv,
};

constexpr std::array menu_default{
    "plugin:menu|new"sv,
    "plugin:menu|create_default"sv,
    "plugin:menu|append"sv,
    "plugin:menu|prepend"sv,
    "plugin:menu|insert"sv,
    "plugin:menu|remove"sv,
    "plugin:menu|remove_at"sv,
    "plugin:menu|items"sv,
    "plugin:menu|get"sv,
    "plugin:menu|popup"sv,
    "plugin:menu|text"sv,
    "plugin:menu|set_text"sv,
    "plugin:menu|is_enabled"sv,
    "plugin:menu|set_enabled"sv,
    "plugin:menu|is_checked"sv,
    "plugin:menu|set_checked"sv,
    "plugin:menu|set_accelerator"sv,
    "plugin:menu|set_icon"sv,
    "plugin:menu|set_as_app_menu"sv,
    "plugin:menu|set_as_window_menu"sv,
    "plugin:menu|set_as_help_menu"sv,
    "plugin:menu|set_as_window_list_menu"sv,
};

constexpr std::array path_default{
    "plugin:path|resolve_directory"sv, "plugin:path|resolve"sv, "plugin:path|normalize"sv, "plugin:path|join"sv,
    "plugin:path|dirname"sv,           "plugin:path|extname"sv, "plugin:path|basename"sv,  "plugin:path|is_absolute"sv,
};

constexpr std::array resources_default{
    "plugin:resources|close"sv,
};

constexpr std::array tray_default{
    "plugin:tray|new"sv,
    "plugin:tray|get_by_id"sv,
    "plugin:tray|remove_by_id"sv,
    "plugin:tray|set_icon"sv,
    "plugin:tray|set_icon_as_template"sv,
    "plugin:tray|set_icon_with_template"sv,
    "plugin:tray|set_menu"sv,
    "plugin:tray|set_show_menu_on_left_click"sv,
    "plugin:tray|set_title"sv,
    "plugin:tray|set_tooltip"sv,
    "plugin:tray|set_visible"sv,
    "plugin:tray|set_temp_dir_path"sv,
};

constexpr std::array webview_default{
    "plugin:webview|get_all_webviews"sv,
    "plugin:webview|webview_position"sv,
    "plugin:webview|webview_size"sv,
    "plugin:webview|internal_toggle_devtools"sv,
};

constexpr std::array window_default{
    "plugin:window|get_all_windows"sv,
    "plugin:window|scale_factor"sv,
    "plugin:window|inner_position"sv,
    "plugin:window|outer_position"sv,
    "plugin:window|inner_size"sv,
    "plugin:window|outer_size"sv,
    "plugin:window|is_fullscreen"sv,
    "plugin:window|is_minimized"sv,
    "plugin:window|is_maximized"sv,
    "plugin:window|is_focused"sv,
    "plugin:window|is_decorated"sv,
    "plugin:window|is_resizable"sv,
    "plugin:window|is_maximizable"sv,
    "plugin:window|is_minimizable"sv,
    "plugin:window|is_closable"sv,
    "plugin:window|is_visible"sv,
    "plugin:window|is_enabled"sv,
    "plugin:window|is_always_on_top"sv,
    "plugin:window|title"sv,
    "plugin:window|theme"sv,
    "plugin:window|current_monitor"sv,
    "plugin:window|primary_monitor"sv,
    "plugin:window|monitor_from_point"sv,
    "plugin:window|available_monitors"sv,
    "plugin:window|cursor_position"sv,
    "plugin:window|activity_name"sv,
    "plugin:window|scene_identifier"sv,
    "plugin:window|internal_toggle_maximize"sv,
};

constexpr std::array window_singles{
    "plugin:window|close"sv,          "plugin:window|minimize"sv,  "plugin:window|toggle_maximize"sv,
    "plugin:window|start_dragging"sv, "plugin:window|set_focus"sv,
};

constexpr std::array log_default{
    "plugin:log|log"sv,
};

constexpr std::array notification_default{
    "plugin:notification|permission_state"sv,
    "plugin:notification|is_permission_granted"sv,
    "plugin:notification|request_permission"sv,
    "plugin:notification|show"sv,
    "plugin:notification|notify"sv,
    "plugin:notification|batch"sv,
    "plugin:notification|cancel"sv,
    "plugin:notification|get_pending"sv,
    "plugin:notification|get_active"sv,
    "plugin:notification|remove_active"sv,
    "plugin:notification|register_action_types"sv,
    "plugin:notification|register_listener"sv,
    "plugin:notification|remove_listener"sv,
    "plugin:notification|create_channel"sv,
    "plugin:notification|delete_channel"sv,
    "plugin:notification|list_channels"sv,
};

constexpr std::array opener_default{
    "plugin:opener|open_url"sv,
    "plugin:opener|reveal_item_in_dir"sv,
};

constexpr std::array process_default{
    "plugin:process|exit"sv,
    "plugin:process|restart"sv,
};

constexpr std::array updater_default{
    "plugin:updater|check"sv,
    "plugin:updater|download"sv,
    "plugin:updater|install"sv,
    "plugin:updater|download_and_install"sv,
};

constexpr std::array global_shortcut_singles{
    "plugin:global-shortcut|register"sv,      "plugin:global-shortcut|register_all"sv,
    "plugin:global-shortcut|unregister"sv,    "plugin:global-shortcut|unregister_all"sv,
    "plugin:global-shortcut|is_registered"sv,
};

constexpr std::array<std::string_view, 0> none{};

constexpr std::array groups{
    ShellCommandGroup{"core:app", app_default, none},
    ShellCommandGroup{"core:event", event_default, none},
    ShellCommandGroup{"core:image", image_default, none},
    ShellCommandGroup{"core:menu", menu_default, none},
    ShellCommandGroup{"core:path", path_default, none},
    ShellCommandGroup{"core:resources", resources_default, none},
    ShellCommandGroup{"core:tray", tray_default, none},
    ShellCommandGroup{"core:webview", webview_default, none},
    ShellCommandGroup{"core:window", window_default, window_singles},
    ShellCommandGroup{"log", log_default, none},
    ShellCommandGroup{"notification", notification_default, none},
    ShellCommandGroup{"opener", opener_default, none},
    ShellCommandGroup{"process", process_default, none},
    ShellCommandGroup{"updater", updater_default, none},
    ShellCommandGroup{"global-shortcut", none, global_shortcut_singles},
};

constexpr std::array ungranted{
    "plugin:updater|download_and_install"sv,   "plugin:process|exit"sv,
    "plugin:opener|reveal_item_in_dir"sv,      "plugin:global-shortcut|register"sv,
    "plugin:global-shortcut|register_all"sv,   "plugin:global-shortcut|unregister"sv,
    "plugin:global-shortcut|unregister_all"sv, "plugin:global-shortcut|is_registered"sv,
};

}  // namespace

std::span<const ShellCommandGroup> shell_command_groups() { return groups; }

std::span<const std::string_view> ungranted_shell_commands() { return ungranted; }

}  // namespace quorin::config
