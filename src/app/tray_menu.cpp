#include "src/app/tray_menu.h"

#include "src/lib/login/flow.h"
#include "src/lib/windows/front.h"

extern "C" {
extern const unsigned char quorin_tray_speaking[], quorin_tray_speaking_end[];
extern const unsigned char quorin_tray_unread[], quorin_tray_unread_end[];
extern const unsigned char quorin_tray_unread_speaking[], quorin_tray_unread_speaking_end[];
}

namespace quorin::tray {

namespace {

std::span<const std::uint8_t> bytes(const unsigned char* begin, const unsigned char* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

Menu menu(std::string_view product_name) {
  return Menu{
      {{"show", "Открыть " + std::string(product_name), true},
       {"reload", "Перезагрузить интерфейс", true},
       {"quit", "Выход", true}},
      {"stop-share", "Остановить показ", true},
  };
}

std::expected<BadgeImages, std::string> decode_badge_images() {
  auto speaking = png::decode(bytes(quorin_tray_speaking, quorin_tray_speaking_end));
  if (!speaking) return std::unexpected(speaking.error());
  auto unread = png::decode(bytes(quorin_tray_unread, quorin_tray_unread_end));
  if (!unread) return std::unexpected(unread.error());
  auto both = png::decode(bytes(quorin_tray_unread_speaking, quorin_tray_unread_speaking_end));
  if (!both) return std::unexpected(both.error());
  return BadgeImages{std::move(*speaking), std::move(*unread), std::move(*both)};
}

BadgePngs badge_pngs() {
  auto copy = [](const unsigned char* begin, const unsigned char* end) { return shell::Bytes(begin, end); };
  return {copy(quorin_tray_speaking, quorin_tray_speaking_end), copy(quorin_tray_unread, quorin_tray_unread_end),
          copy(quorin_tray_unread_speaking, quorin_tray_unread_speaking_end)};
}

shell::Status build_icon(shell::App& app, const Menu& menu, const std::optional<shell::Bytes>& icon,
                         std::string_view product_name) {
  shell::TrayOptions options;
  options.id = std::string(icon_id);
  options.tooltip = std::string(product_name);
  if (icon) options.icon_png = *icon;
  options.menu = menu.items;
  options.menu_on_left_click = false;
  return app.create_tray(options, [&app](const shell::TrayEvent& event) { on_event(app, event); });
}

void on_event(shell::App& app, const shell::TrayEvent& event) {
  if (event.kind == shell::TrayEventKind::click) return focus_login_or_main(app);
  if (event.kind != shell::TrayEventKind::menu_item) return;
  if (event.item_id == "show") {
    focus_login_or_main(app);
  } else if (event.item_id == "reload") {
    app.post([&app] { login::end_login(app); });
  } else if (event.item_id == "quit") {
    app.exit(0);
  } else if (event.item_id == "stop-share") {
    // The page stops its sharing in answer.
    (void)app.emit_to("main", "tray-stop-screen-share", shell::Json());
  }
}

}  // namespace quorin::tray
