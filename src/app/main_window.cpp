#include "src/app/main_window.h"

#include "src/lib/login/window.h"
#include "src/app/main_page_reset.h"
#include "src/app/share_tray.h"
#include "src/lib/webview/media_permission_state.h"
#include "src/lib/webview/handlers.h"
#include "src/overlay_host/host.h"
#include "src/native_share/reset.h"
#include "src/screen_window/viewer.h"

namespace quorin::main_window {

namespace {

constexpr const char* main_label = "main";
constexpr const char* overlay_label = "game-overlay";

}  // namespace

shell::WindowOptions window_options(const config::WindowSpec& spec) {
  shell::WindowOptions options;
  options.label = spec.label;
  options.url = spec.url;
  options.title = spec.title;
  options.width = spec.width;
  options.height = spec.height;
  options.min_width = spec.minWidth;
  options.min_height = spec.minHeight;
  options.center = spec.center;
  options.decorations = spec.decorations;
  options.drag_drop = spec.dragDropEnabled;
  options.resizable = spec.resizable;
  options.visible = spec.visible;
  options.focus = spec.focus;
  options.transparent = spec.transparent;
  options.always_on_top = spec.alwaysOnTop;
  options.skip_taskbar = spec.skipTaskbar;
  return options;
}

std::expected<void, std::string> create(shell::App& app, std::shared_ptr<Boot> boot,
                                        std::span<const config::WindowSpec> windows) {
  const config::WindowSpec* entry = nullptr;
  for (const auto& spec : windows) {
    if (spec.label == main_label) {
      entry = &spec;
      break;
    }
  }
  if (!entry) return std::unexpected("missing main window configuration");
  if (auto built = app.create_window(window_options(*entry)); !built) return built;
  // The screen viewer is opened through this window's new-window requests.
  app.on_new_window(main_label, [&app, boot](const shell::NewWindowRequest& request) {
    return screen_window::open_viewer_window(app, *boot, request);
  });
  return {};
}

void on_window_event(shell::App& app, shell::WindowEvent& event) {
  if (event.kind != shell::WindowEventKind::close_requested) return;
  event.prevent_close = true;
  // Hidden with no tray to bring it back, the window would be lost until a second start.
  if (!app.tray_available()) {
    (void)app.minimize_window(main_label);
    return;
  }
  (void)app.hide_window(main_label);
  // A share that goes on behind the closed window says so once.
  app.post([&app] { screen_share_tray::notice_on_main_close(app); });
}

void handle_page_load(shell::App& app, const shell::PageLoadEvent& event) {
  if (event.label == overlay_label) return;
  login::on_page_load(app, event);
  if (event.phase != shell::PageLoadPhase::started) return;
  webview::install_capture_permission_handler(app, event.label);
  if (event.label == main_label) reset_main_page(app, ResetOccasion::page_load);
}

void handle_run_event(shell::App& app, shell::RunEvent& event) {
  switch (event.kind) {
    case shell::RunEventKind::exit_requested:
      reset_main_page(app, ResetOccasion::exit);
      native_share::leave_on_exit(app.state().get<native_share::ПоказНатив>());
      break;
    case shell::RunEventKind::window_destroyed: {
      {
        auto permissions = app.state().get<MediaPermissionState>();
        std::lock_guard lock(permissions->mutex);
        permissions->labels.erase(event.label);
      }
      if (event.label == overlay_label) overlay_host::on_overlay_window_event(app, event.label);
      if (event.label == main_label) reset_main_page(app, ResetOccasion::main_destroyed);
      if (event.label == "login") login::on_window_destroyed(app);
      break;
    }
    default:
      break;
  }
}

}  // namespace quorin::main_window
