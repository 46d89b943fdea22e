#include "src/lib/windows/front.h"

#include <string>

#include "src/lib/windows/local_origin.h"
#include "base/log.h"
#include "src/lib/windows/state.h"

namespace quorin {

namespace {

constexpr const char* main_label = "main";
constexpr const char* login_label = "login";
constexpr const char* offline_label = "offline";
constexpr const char* product_name = "QUORIN";

}  // namespace

bool login_in_front(shell::App& app) {
  if (!app.window_exists(login_label)) return false;
  auto visible = app.window_visible(main_label);
  return !visible || !*visible;
}

void raise_main_window(shell::App& app) {
  if (!app.window_exists(main_label)) return;
  (void)app.show_window(main_label);
  (void)app.unminimize_window(main_label);
  (void)app.focus_window(main_label);
}

void reload_main_window(shell::App& app) {
  if (!app.window_exists(main_label)) return;
  raise_main_window(app);
  (void)app.navigate(main_label, std::string(local_build_address));
}

void focus_login_or_main(shell::App& app) {
  bool login_shown = false;
  if (app.window_exists(login_label)) {
    auto login = app.state().get<LoginState>();
    std::lock_guard lock(login->mutex);
    login_shown = !login->fields.trip.empty() && login->fields.shown;
  }
  if (!login_shown) return raise_main_window(app);
  (void)app.show_window(login_label);
  (void)app.unminimize_window(login_label);
  (void)app.focus_window(login_label);
}

void show_offline_page(shell::App& app) {
  if (app.window_exists(offline_label)) {
    (void)app.show_window(offline_label);
    (void)app.focus_window(offline_label);
  } else {
    shell::WindowOptions options;
    options.label = offline_label;
    options.url = "offline.html";
    options.title = std::string(product_name) + " — не удалось открыть";
    options.width = 640;
    options.height = 620;
    options.min_width = 460;
    options.min_height = 420;
    options.center = true;
    options.screen_of = main_label;
    if (auto built = app.create_window(options); !built) {
      log::to("app_lib")->error("не удалось показать экран отказа: {}", built.error());
      return focus_login_or_main(app);
    }
    app.on_window_event(offline_label, [&app](shell::WindowEvent& event) {
      if (event.kind == shell::WindowEventKind::close_requested) app.exit(0);
    });
  }
  if (app.window_exists(main_label)) (void)app.hide_window(main_label);
}

}  // namespace quorin
