#include "src/app/setup.h"

#include <memory>

#include "platform/desktop/x11_game_desktop.h"
#include "platform/input/hid_platform.h"
#include "platform/input/keyboard_mouse_source.h"
#include "platform/shell/global_shortcut.h"
#include "src/app/idle_watch.h"
#include "base/log.h"
#include "src/lib/windows/state.h"
#include "src/app/main_window.h"
#include "src/lib/assets/model_asset.h"
#include "src/app/page_listeners.h"
#include "src/app/share_tray.h"
#include "src/lib/windows/page_ready_watchdog.h"
#include "src/app/toast_thread.h"
#include "base/app_paths.h"
#include "src/lib/windows/front.h"
#include "src/toasts/activator.h"
#include "src/toasts/text.h"
#include "src/app/tray_badge.h"
#include "src/app/tray_menu.h"
#include "src/native_voice/glue/ptt_follow.h"
#include "src/games/install.h"
#include "src/overlay_host/host.h"
#include "src/overlay_host/shell_window.h"

namespace quorin {

namespace {

std::filesystem::path running_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

// A click brings the login or main window forward on the main thread and reaches the main page.
toasts::ClickRoad toast_click_road(shell::App& app) {
  return {[&app] { app.post([&app] { focus_login_or_main(app); }); },
          [&app](const records::ToastClick& click) {
            (void)app.emit_to("main", "toast-click", shell::Json::parse(click.serialize(), nullptr, false));
          }};
}

}  // namespace

std::expected<void, std::string> setup_app(shell::App& app, const SetupInput& input) {
  if (auto logging = log::init({input.log_folder, input.product_name + ".log"}); !logging) return logging;

  app.state().manage(std::make_shared<Boot>());
  page_listeners::Context context{app.state().get<Boot>()};

  page_listeners::subscribe(app, page_listeners::boot_listeners(context));
  page_ready_watchdog::arm(app, context.boot);
  assets::set_model_asset_provider(assets::store_model_provider(input.assets));
  page_listeners::subscribe(app, page_listeners::session_listeners(context));
  context.hotkeys = std::make_shared<hotkeys::Hotkeys>(
      app,
      hotkeys::Engines{shell::global_shortcuts(), [&app](bool pressed) { native_voice_glue::follow(app, pressed); },
                       [] { return input::xinput2_source(); }, [] { return input::hid::linux_hid_platform(); }});
  app.state().manage(context.hotkeys);
  context.hotkeys->start_workers();
  page_listeners::subscribe(app, page_listeners::input_listeners(context));

  const auto menu = tray::menu(input.product_name);
  app.state().manage(std::make_shared<screen_share_tray::ScreenShareTray>(menu));
  page_listeners::subscribe(app, page_listeners::share_indicator_listeners(context));
  if (auto icon = tray::build_icon(app, menu, input.default_icon_png, input.product_name); !icon) return icon;
  auto badges = tray::decode_badge_images();
  if (!badges) return std::unexpected("tray badge image: " + badges.error());
  app.state().manage(std::make_shared<tray::BadgeImages>(std::move(*badges)));
  app.state().manage(
      std::make_shared<tray::TrayBadgeState>(input.product_name, input.default_icon_png, tray::badge_pngs()));
  page_listeners::subscribe(app, page_listeners::badge_listeners(context));
  idle_watch::set_up(app);

  page_listeners::subscribe(app, page_listeners::taskbar_listeners(context));

  auto [toast_sender, toast_receiver] = channel::make<toasts::ToastRequest>();
  context.toasts = std::make_shared<toasts::ToastQueue>(toasts::ToastQueue{std::move(toast_sender)});
  app.state().manage(context.toasts);
  context.toast_clicks = std::make_shared<toasts::ToastClickState>(toast_click_road(app), toasts::machine_clock());
  app.state().manage(context.toast_clicks);
  const auto executable = running_executable();
  const auto app_id = toasts::app_user_model_id(input.identifier, executable);
  auto toasts = toast_thread::start(app, app_id, std::move(toast_receiver), context.toast_clicks);
  if (!toasts) {
    log::to("app_lib")->error("поток тостов не поднялся: {}", toasts.error());
  } else {
    app.state().manage(std::move(*toasts));
  }
  if (app_id == input.identifier && !executable.empty()) {
    auto data_home = app_paths::data_dir(input.identifier);
    auto activator =
        toasts::start_activator({input.identifier, input.identifier, input.product_name, executable,
                                 data_home ? data_home->parent_path() : std::filesystem::path(), &app,
                                 [clicks = context.toast_clicks](std::optional<records::ToastClick> click) {
                                   toasts::on_toast_click(*clicks, std::move(click));
                                 }});
    if (!activator) {
      log::to("app_lib")->warn("поток активатора тостов не поднялся: {}", activator.error());
    } else if (*activator) {
      app.state().manage(std::move(*activator));
    }
  }

  page_listeners::subscribe(app, page_listeners::page_ready_listeners(context));
  page_listeners::subscribe(app, page_listeners::toast_listeners(context));

  const auto desktop = std::make_shared<desktop::X11GameDesktop>();
  const overlay_host::Clock clock = [] { return std::chrono::steady_clock::now(); };
  overlay_host::manage_inbox(app, {clock, std::make_shared<overlay_host::ShellOverlayWindow>(app, desktop, clock)});
  if (auto games = games::install(app, desktop); !games) return games;

  if (auto created = main_window::create(app, context.boot, input.windows); !created) return created;
  if (app.window_exists("main"))
    app.on_window_event("main", [&app](shell::WindowEvent& event) { main_window::on_window_event(app, event); });
  return {};
}

}  // namespace quorin
