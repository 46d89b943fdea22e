#include "src/lib/page_listeners.h"

#include "src/lib/login_flow.h"
#include "src/lib/page_ready_watchdog.h"
#include "src/lib/window_front.h"

namespace quorin::page_listeners {

namespace {

constexpr const char* offline_label = "offline";

// The engines behind these events (session files, sign-in, hotkeys, global input, tray badge,
// taskbar, toasts) bring their bodies with them; until then the events are received and dropped.
void not_served_yet(shell::App&, const shell::PageEvent&) {}

std::vector<Listener> dropped(std::initializer_list<std::string_view> events) {
  std::vector<Listener> listeners;
  for (auto event : events) listeners.push_back({event, not_served_yet});
  return listeners;
}

void hide_offline(shell::App& app) {
  if (app.window_exists(offline_label)) (void)app.hide_window(offline_label);
}

}  // namespace

std::vector<Listener> boot_listeners(const Context& context) {
  auto boot = context.boot;
  return {
      {"ui-ready",
       [boot](shell::App& app, const shell::PageEvent&) {
         boot->ready.store(true);
         hide_offline(app);
         focus_login_or_main(app);
       }},
      {"ui-retry",
       [boot](shell::App& app, const shell::PageEvent&) {
         boot->ready.store(false);
         app.post([&app, boot] {
           hide_offline(app);
           login::end_login(app);
           page_ready_watchdog::arm(app, boot);
         });
       }},
  };
}

std::vector<Listener> session_listeners(const Context&) {
  auto listeners = dropped({"app-token-get", "app-token-store", "app-vault-get", "app-auth-store", "app-login"});
  listeners.push_back({"ui-offline", [](shell::App& app, const shell::PageEvent&) {
                         app.post([&app] { show_offline_page(app); });
                       }});
  return listeners;
}

std::vector<Listener> input_listeners(const Context&) {
  return dropped({"ptt-set-binding", "hotkey-set-mute", "hotkey-set-deafen", "ptt-capture-start",
                  "hotkey-capture-mute", "hotkey-capture-deafen", "hotkey-capture-cancel", "open-document",
                  "open-external", "relaunch-app", "mic-reset", "ptt-set-accel", "enable-global-input",
                  "hid-input-want", "hid-state-query"});
}

std::vector<Listener> share_indicator_listeners(const Context&) {
  return dropped({"tray-screen-share", "native-screen-page-ended"});
}

std::vector<Listener> badge_listeners(const Context&) { return dropped({"voice-speaking", "tray-unread"}); }

std::vector<Listener> taskbar_listeners(const Context&) { return dropped({"taskbar-badge", "taskbar-flash"}); }

std::vector<Listener> page_ready_listeners(const Context&) { return dropped({"ui-ready"}); }

std::vector<Listener> toast_listeners(const Context&) { return dropped({"toast-show", "toast-remove", "toast-clear"}); }

void subscribe(shell::App& app, const std::vector<Listener>& listeners) {
  for (const auto& listener : listeners) {
    auto handle = listener.handle;
    app.listen(std::string(listener.event), [&app, handle](const shell::PageEvent& event) { handle(app, event); });
  }
}

}  // namespace quorin::page_listeners
