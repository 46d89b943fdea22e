#include "src/app/page_listeners.h"

#include <filesystem>

#include "records/page_events.h"
#include "src/app/share_tray.h"
#include "src/app/tray_badge.h"
#include "src/lib/login/flow.h"
#include "src/lib/login/window.h"
#include "src/lib/login/public_documents.h"
#include "src/lib/windows/page_ready_watchdog.h"
#include "src/lib/session/events.h"
#include "src/lib/session/store.h"
#include "src/lib/windows/front.h"

namespace quorin::page_listeners {

namespace {

constexpr const char* offline_label = "offline";
constexpr const char* attention_window = "main";

void hide_offline(shell::App& app) {
  if (app.window_exists(offline_label)) (void)app.hide_window(offline_label);
}

bool opens_externally(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://") || url.starts_with("mailto:") ||
         url.starts_with("tel:");
}

void open_document(shell::App& app, const shell::PageEvent& event) {
  auto url = records::read_text_payload(event.payload);
  if (url && is_public_document_url(*url)) (void)app.open_external(*url);
}

void open_external(shell::App& app, const shell::PageEvent& event) {
  if (login::login_in_front(app)) return;
  auto url = records::read_text_payload(event.payload);
  if (url && opens_externally(*url)) (void)app.open_external(*url);
}

void relaunch(shell::App& app, const shell::PageEvent&) {
  if (login::login_in_front(app)) return;
  app.restart();
}

// The engine keeps its default profile, named after the application, under "QtWebEngine" in the
// data folder, and the profile's stored preferences in "user_prefs.json".
void mic_reset(shell::App& app, const shell::PageEvent&) {
  if (login::login_in_front(app)) return;
  if (auto folder = session::data_folder()) {
    std::error_code ignored;
    std::filesystem::remove(*folder / "QtWebEngine" / folder->filename() / "user_prefs.json", ignored);
  }
  app.restart();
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

std::vector<Listener> session_listeners(const Context& context) {
  auto boot = context.boot;
  return {
      {"app-token-get", session_events::token_get},
      {"app-token-store",
       [](shell::App& app, const shell::PageEvent& event) {
         session_events::token_store(app, event);
         // The token's removal is the page's sign-out.
         if (records::read_text_payload(event.payload).value_or("").empty()) {
           app.post([&app] { login::forget_login_cookies(app); });
         }
       }},
      {"app-vault-get", session_events::vault_get},
      {"app-auth-store", session_events::auth_store},
      // Window work runs on the main thread, after this dispatch.
      {"app-login",
       [boot](shell::App& app, const shell::PageEvent& event) {
         auto origin = records::read_text_payload(event.payload);
         app.post(
             [&app, boot, origin = origin ? *origin : std::string()] { login::open_login_window(app, boot, origin); });
       }},
      {"ui-offline", [](shell::App& app, const shell::PageEvent&) { app.post([&app] { show_offline_page(app); }); }},
  };
}

std::vector<Listener> input_listeners(const Context& context) {
  auto hotkeys = context.hotkeys;
  auto of_hotkeys = [&](std::initializer_list<std::string_view> events, std::vector<Listener>& listeners) {
    for (auto event : events) listeners.push_back({event, hotkeys->listener(event)});
  };
  std::vector<Listener> listeners;
  of_hotkeys({"ptt-set-binding", "hotkey-set-mute", "hotkey-set-deafen", "ptt-capture-start", "hotkey-capture-mute",
              "hotkey-capture-deafen", "hotkey-capture-cancel"},
             listeners);
  listeners.push_back({"open-document", open_document});
  listeners.push_back({"open-external", open_external});
  listeners.push_back({"relaunch-app", relaunch});
  listeners.push_back({"mic-reset", mic_reset});
  of_hotkeys({"ptt-set-accel", "enable-global-input", "hid-input-want", "hid-state-query"}, listeners);
  return listeners;
}

// Posted to the main thread; a login window in front does not hold these back.
std::vector<Listener> share_indicator_listeners(const Context&) {
  return {
      {"tray-screen-share",
       [](shell::App& app, const shell::PageEvent& event) {
         const bool on = event.payload == "true";
         app.post([&app, on] { screen_share_tray::set_sharing(app, on); });
       }},
      {"native-screen-page-ended",
       [](shell::App& app, const shell::PageEvent&) {
         app.post([&app] { screen_share_tray::check_share_ended(app); });
       }},
  };
}

std::vector<Listener> badge_listeners(const Context&) {
  return {
      {"voice-speaking",
       [](shell::App& app, const shell::PageEvent& event) {
         if (login::login_in_front(app)) return;
         tray::on_voice_speaking(app, *app.state().get<tray::TrayBadgeState>(), event.payload);
       }},
      {"tray-unread",
       [](shell::App& app, const shell::PageEvent& event) {
         if (login::login_in_front(app)) return;
         tray::on_tray_unread(app, *app.state().get<tray::TrayBadgeState>(), event.payload);
       }},
  };
}

// Window work runs on the main thread, after this dispatch.
void flash_taskbar(shell::App& app, const shell::PageEvent&) {
  if (login::login_in_front(app)) return;
  app.post([&app] { (void)app.request_attention(attention_window); });
}

void badge_taskbar(shell::App& app, const shell::PageEvent& event) {
  if (login::login_in_front(app)) return;
  app.post([&app, payload = event.payload] { taskbar::on_badge(app, payload); });
}

std::vector<Listener> taskbar_listeners(const Context&) {
  return {{"taskbar-badge", badge_taskbar}, {"taskbar-flash", flash_taskbar}};
}

// The page is ready for clicks: a parked one follows shortly.
std::vector<Listener> page_ready_listeners(const Context& context) {
  auto clicks = context.toast_clicks;
  return {{"ui-ready", [clicks](shell::App&, const shell::PageEvent&) {
             if (clicks) toasts::on_page_ready(clicks);
           }}};
}

std::vector<Listener> toast_listeners(const Context& context) {
  auto queue = context.toasts;
  // A request whose toast thread has gone is dropped, as is one the page could not spell.
  return {
      {"toast-show",
       [queue](shell::App& app, const shell::PageEvent& event) {
         if (login::login_in_front(app)) return;
         if (auto toast = records::Тост::read_text(event.payload)) queue->sender.send(toasts::Show{std::move(*toast)});
       }},
      {"toast-remove",
       [queue](shell::App& app, const shell::PageEvent& event) {
         if (login::login_in_front(app)) return;
         if (auto tag = records::read_text_payload(event.payload)) queue->sender.send(toasts::Remove{std::move(*tag)});
       }},
      {"toast-clear",
       [queue](shell::App& app, const shell::PageEvent&) {
         if (login::login_in_front(app)) return;
         queue->sender.send(toasts::Clear{});
       }},
  };
}

void subscribe(shell::App& app, const std::vector<Listener>& listeners) {
  for (const auto& listener : listeners) {
    auto handle = listener.handle;
    app.listen(std::string(listener.event), [&app, handle](const shell::PageEvent& event) { handle(app, event); });
  }
}

}  // namespace quorin::page_listeners
