#pragma once
// The tray icon and tooltip that show unread messages and the user's own speaking, and the badge
// on the main window's icon. The tray is told only when what it shows changes.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/app.h"
#include "src/app/tray_menu.h"

namespace quorin::tray {

// Managed state, made by the setup hook.
struct TrayBadgeState {
  TrayBadgeState(std::string base, std::optional<shell::Bytes> default_icon, BadgePngs pictures)
      : base_tooltip(std::move(base)), plain_icon(std::move(default_icon)), images(std::move(pictures)) {}
  const std::string base_tooltip;
  const std::optional<shell::Bytes> plain_icon;  // the application's default window icon
  const BadgePngs images;

  std::mutex mutex;
  std::optional<std::string> unread;
  bool speaking = false;
  int applied_variant = 0;
  std::optional<std::string> applied_tooltip;  // none: nothing applied yet
};

// 0 plain, 1 speaking, 2 unread, 3 unread and speaking.
int variant_of(const std::optional<std::string>& unread, bool speaking);
std::string tooltip_of(const std::string& base, const std::optional<std::string>& unread);

// A JSON text of 1 to 8 characters, none of them a control character; anything else is none.
std::optional<std::string> parse_badge_text(std::string_view payload);

void refresh(shell::Tray& tray, TrayBadgeState& state);

void on_voice_speaking(shell::App& app, TrayBadgeState& state, std::string_view payload);
void on_tray_unread(shell::App& app, TrayBadgeState& state, std::string_view payload);

}  // namespace quorin::tray

namespace quorin::taskbar {

// A JSON array of byte values holding a PNG or ICO badge; anything else clears the badge.
void on_badge(shell::App& app, std::string_view payload);

}  // namespace quorin::taskbar
