#include "src/lib/login/window.h"

#include <array>
#include <cstdlib>

#include <openssl/rand.h>

#include "config/hosts.h"
#include "config/shell_config.h"
#include "config/url.h"
#include "base/log.h"
#include "src/lib/login/adapter.h"
#include "src/lib/login/flow.h"
#include "src/lib/windows/page_ready_watchdog.h"
#include "src/lib/windows/front.h"

namespace quorin::login {

namespace {

constexpr const char* login_label = "login";
constexpr const char* main_label = "main";
constexpr std::string_view login_path = "/?app=1";

const std::string& product_name() {
  static const std::string name = [] {
    auto config = config::shell_config();
    return config ? config->product_name : std::string("QUORIN");
  }();
  return name;
}

void raise_login(shell::App& app) {
  (void)app.show_window(login_label);
  (void)app.unminimize_window(login_label);
  (void)app.focus_window(login_label);
}

void forget_window(LoginState& state) {
  std::lock_guard lock(state.mutex);
  state.window_trip.clear();
  state.window_address.clear();
}

void on_window_event(shell::App& app, const std::string& trip, const std::shared_ptr<Boot>& boot,
                     const shell::WindowEvent& event) {
  if (event.kind != shell::WindowEventKind::close_requested) return;
  auto state = app.state().get<LoginState>();
  std::lock_guard lock(state->mutex);
  if (state->fields.trip != trip) return;
  state->fields = {};
  boot->generation.fetch_add(1);  // cancels the armed watchdog
  boot->ready.store(true);
}

// Runs on the main thread right after the window was built.
void set_up_window(shell::App& app, const std::string& trip, const std::shared_ptr<Boot>& boot) {
  auto state = app.state().get<LoginState>();
  {
    std::lock_guard lock(state->mutex);
    if (state->fields.trip == trip && !state->fields.shown) {
      state->fields.shown = true;
      app.on_window_event(login_label,
                          [&app, trip, boot](shell::WindowEvent& event) { on_window_event(app, trip, boot, event); });
      if (app.window_exists(main_label)) (void)app.hide_window(main_label);
      (void)app.show_window(login_label);
      (void)app.focus_window(login_label);
      page_ready_watchdog::arm(app, boot);
      return;
    }
  }
  app.post([&app] { (void)app.destroy_window(login_label); });
}

}  // namespace

std::vector<std::string> login_origins() {
  std::vector<std::string> origins;
  for (auto host : {config::hosts::web_host, config::hosts::cdn_host, config::hosts::second_web_host}) {
    origins.push_back("https://" + std::string(host));
  }
  if (const char* stand_in = std::getenv("QUORIN_LOGIN_ORIGIN"); stand_in && *stand_in) origins.front() = stand_in;
  return origins;
}

std::string choose_origin(std::string_view requested) {
  while (requested.ends_with('/')) requested.remove_suffix(1);
  auto origins = login_origins();
  for (const auto& origin : origins) {
    if (origin == requested) return origin;
  }
  return origins.front();
}

std::optional<std::string> draw_trip() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
  static constexpr char digits[] = "0123456789abcdef";
  std::string trip;
  for (unsigned char byte : bytes) {
    trip.push_back(digits[byte >> 4]);
    trip.push_back(digits[byte & 0x0F]);
  }
  return trip;
}

void open_login_window(shell::App& app, std::shared_ptr<Boot> boot, std::string_view requested_origin) {
  auto state = app.state().get<LoginState>();
  if (app.window_exists(login_label)) {
    bool shown = false;
    {
      std::lock_guard lock(state->mutex);
      shown = !state->fields.trip.empty() && state->fields.shown;
    }
    if (shown) raise_login(app);
    return;
  }
  const std::string origin = choose_origin(requested_origin);
  const std::string address = origin + std::string(login_path);
  auto parsed = config::parse_url(address);
  if (!parsed) return;
  auto trip = draw_trip();
  if (!trip) return;
  const std::string page_origin = config::origin_of(*parsed);
  {
    std::lock_guard lock(state->mutex);
    if (!state->fields.trip.empty()) return;
    state->fields = {*trip, page_origin, false, false, false};
    state->window_trip = *trip;
    state->window_address = config::serialize(*parsed);
  }
  boot->ready.store(false);

  shell::WindowOptions options;
  options.label = login_label;
  options.url = config::serialize(*parsed);
  options.title = product_name() + " — вход";
  options.width = 1100;
  options.height = 760;
  options.min_width = 940;
  options.min_height = 600;
  options.center = true;
  options.screen_of = main_label;
  options.initialization_script = adapter_script(page_origin, *trip);
  if (auto built = app.create_window(options); !built) {
    clear_if_current(*state, *trip);
    forget_window(*state);
    log::to("app_lib")->error("не удалось открыть окно входа: {}", built.error());
    focus_login_or_main(app);
    return;
  }
  app.post([&app, trip = *trip, boot] { set_up_window(app, trip, boot); });
}

void forget_login_cookies(shell::App& app) {
  auto state = app.state().get<LoginState>();
  {
    std::lock_guard lock(state->mutex);
    if (!state->fields.trip.empty()) return;
  }
  for (const auto& origin : login_origins()) {
    if (auto cleared = app.clear_site_cookies(origin); !cleared) {
      log::to("app_lib")->warn("[вход] не удалось забыть куки входа {}: {}", origin, cleared.error());
    }
  }
}

void on_page_load(shell::App& app, const shell::PageLoadEvent& event) {
  if (event.label != login_label) return;
  auto state = app.state().get<LoginState>();
  auto boot = app.state().try_get<Boot>();
  if (!boot) return;
  std::lock_guard lock(state->mutex);
  if (state->window_trip.empty() || state->fields.trip != state->window_trip) return;
  if (event.phase == shell::PageLoadPhase::started) {
    state->fields.ui_ready = false;
    boot->ready.store(false);
  } else {
    boot->ready.store(state->fields.ui_ready);
  }
}

void on_window_destroyed(shell::App& app) {
  if (app.window_exists(login_label)) return;
  forget_window(*app.state().get<LoginState>());
  if (app.state().get<LoginReload>()->pending.exchange(false)) {
    reload_main_window(app);
    if (auto boot = app.state().try_get<Boot>()) {
      boot->ready.store(false);
      page_ready_watchdog::arm(app, boot);
    }
    return;
  }
  raise_main_window(app);
}

}  // namespace quorin::login
