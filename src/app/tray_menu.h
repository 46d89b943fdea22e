#pragma once
// The tray icon "main" with its menu (show, reload, quit; "stop-share" only while sharing) and
// the three badge pictures.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/app.h"
#include "base/png.h"

namespace quorin::tray {

inline constexpr std::string_view icon_id = "main";

struct Menu {
  std::vector<shell::TrayItem> items;  // in the menu from the start, in order
  shell::TrayItem stop_share;          // joins the menu while a share runs
};

struct BadgeImages {
  png::Image speaking;
  png::Image unread;
  png::Image unread_speaking;
};

Menu menu(std::string_view product_name);

std::expected<BadgeImages, std::string> decode_badge_images();

// The same three pictures as the PNG files the tray takes.
struct BadgePngs {
  shell::Bytes speaking;
  shell::Bytes unread;
  shell::Bytes unread_speaking;
};
BadgePngs badge_pngs();

// `icon`: the default window icon as PNG, when the configuration has one.
shell::Status build_icon(shell::App& app, const Menu& menu, const std::optional<shell::Bytes>& icon,
                         std::string_view product_name);

void on_event(shell::App& app, const shell::TrayEvent& event);

}  // namespace quorin::tray
