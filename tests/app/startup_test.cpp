// The start-up spine on the in-process shell: the setup hook's order and records, the main
// window's life, the main-page resets and the command road with the real configuration.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <typeindex>

#include "config/startup_context.h"
#include "platform/shell/headless/headless_shell.h"
#include "src/lib/session/download_entry.h"
#include "src/lib/windows/state.h"
#include "src/lib/commands/command_runtime.h"
#include "src/app/main_window.h"
#include "src/lib/webview/media_permission_state.h"
#include "src/app/page_listeners.h"
#include "src/app/startup.h"
#include "src/app/tray_menu.h"
#include "src/managed_update/state.h"
#include "src/music/state.h"
#include "src/native_share/state.h"
#include "src/native_voice/state.h"
#include "src/overlay_host/host.h"
#include "src/screen_capture/states.h"
#include "src/toasts/clicks.h"
#include "src/toasts/queue.h"

namespace quorin {
namespace {

using shell::headless::HeadlessShell;

constexpr const char* main_page = "quorin://localhost/index.html";

class Started : public ::testing::Test {
 protected:
  void SetUp() override {
    data_home_ = std::filesystem::temp_directory_path() / ("quorin-startup-" + std::to_string(::getpid()));
    setenv("XDG_DATA_HOME", data_home_.c_str(), 1);
    auto context = config::build_context();
    ASSERT_TRUE(context) << context.error();
    host_ = std::make_unique<HeadlessShell>(startup::assemble(*context, {}));
    ASSERT_TRUE(host_->start(main_window::handle_run_event));
    host_->run_pending();
  }
  void TearDown() override {
    // Watchdogs armed here would find the ready flag set and do nothing.
    host_->state().get<Boot>()->ready.store(true);
    std::filesystem::remove_all(data_home_);
  }

  std::string reply_text(const std::string& label, const std::string& url, const std::string& command) {
    auto reply = host_->invoke(label, url, command, shell::Json::object());
    host_->run_pending();
    auto value = reply.get();
    EXPECT_FALSE(value.ok);
    return value.value.is_string() ? value.value.get<std::string>() : value.value.dump();
  }

  std::filesystem::path data_home_;
  std::unique_ptr<HeadlessShell> host_;
};

TEST_F(Started, ManagedStateIsRegisteredInOrder) {
  const std::vector<std::type_index> expected = {
      typeid(LoginState),
      typeid(managed_update::ManagedUpdateState),
      typeid(LoginReload),
      typeid(downloads::DownloadState),
      typeid(music::MusicNativeState),
      typeid(screen_capture::ОчередьЗвука),
      typeid(screen_capture::ОчередьМоста),
      typeid(screen_capture::МастерскаяПревью),
      typeid(MediaPermissionState),
      typeid(screen_capture::ЗвукПоказа),
      typeid(screen_capture::КартинкаПоказа),
      typeid(голос_натив::ГолосНатив),
      typeid(native_share::ПоказНатив),
      // the setup hook's own
      typeid(Boot),
      typeid(tray::BadgeImages),
      typeid(overlay_host::Inbox),
  };
  auto order = host_->state().order();
  ASSERT_GE(order.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 13, order.begin()));
  for (std::size_t i = 13; i < expected.size(); ++i)
    EXPECT_NE(std::find(order.begin(), order.end(), expected[i]), order.end()) << i;
}

TEST_F(Started, SetupOpensTheMainWindowFromItsEntryAndArmsTheWatchdog) {
  const auto* main = host_->window("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->options.url, "index.html");
  EXPECT_EQ(main->options.title, "QUORIN");
  EXPECT_EQ(main->options.width, 1200);
  EXPECT_EQ(main->options.height, 820);
  EXPECT_EQ(main->options.min_width, 940);
  EXPECT_EQ(main->options.min_height, 600);
  EXPECT_TRUE(main->options.center);
  EXPECT_FALSE(main->options.decorations);
  EXPECT_FALSE(main->options.drag_drop);
  EXPECT_EQ(host_->window_labels(), std::vector<std::string>{"main"});
  EXPECT_EQ(host_->state().get<Boot>()->generation.load(), 1u);
}

TEST_F(Started, TrayHasItsThreeItemsAndOpensItsMenuOnRightClickOnly) {
  const auto* tray = host_->tray("main");
  ASSERT_NE(tray, nullptr);
  ASSERT_EQ(tray->options.menu.size(), 3u);
  EXPECT_EQ(tray->options.menu[0].text, "Открыть QUORIN");
  EXPECT_EQ(tray->options.menu[1].text, "Перезагрузить интерфейс");
  EXPECT_EQ(tray->options.menu[2].text, "Выход");
  EXPECT_EQ(tray->options.tooltip, "QUORIN");
  EXPECT_FALSE(tray->options.menu_on_left_click);
  EXPECT_FALSE(tray->options.icon_png.empty()) << "the default window icon";
  auto badges = host_->state().get<tray::BadgeImages>();
  EXPECT_EQ(badges->speaking.width, 128u);
  EXPECT_EQ(badges->unread_speaking.rgba.size(), 128u * 128u * 4u);
}

TEST(PageListeners, SubscribedInTheirFixedOrder) {
  page_listeners::Context context{std::make_shared<Boot>()};
  std::vector<std::string_view> names;
  for (const auto& group :
       {page_listeners::boot_listeners(context), page_listeners::session_listeners(context),
        page_listeners::input_listeners(context), page_listeners::share_indicator_listeners(context),
        page_listeners::badge_listeners(context), page_listeners::taskbar_listeners(context),
        page_listeners::page_ready_listeners(context), page_listeners::toast_listeners(context)})
    for (const auto& listener : group) names.push_back(listener.event);
  const std::vector<std::string_view> expected = {"ui-ready",
                                                  "ui-retry",
                                                  "app-token-get",
                                                  "app-token-store",
                                                  "app-vault-get",
                                                  "app-auth-store",
                                                  "app-login",
                                                  "ui-offline",
                                                  "ptt-set-binding",
                                                  "hotkey-set-mute",
                                                  "hotkey-set-deafen",
                                                  "ptt-capture-start",
                                                  "hotkey-capture-mute",
                                                  "hotkey-capture-deafen",
                                                  "hotkey-capture-cancel",
                                                  "open-document",
                                                  "open-external",
                                                  "relaunch-app",
                                                  "mic-reset",
                                                  "ptt-set-accel",
                                                  "enable-global-input",
                                                  "hid-input-want",
                                                  "hid-state-query",
                                                  "tray-screen-share",
                                                  "native-screen-page-ended",
                                                  "voice-speaking",
                                                  "tray-unread",
                                                  "taskbar-badge",
                                                  "taskbar-flash",
                                                  "ui-ready",
                                                  "toast-show",
                                                  "toast-remove",
                                                  "toast-clear"};
  EXPECT_EQ(names, expected);
}

TEST_F(Started, ClosingTheMainWindowOnlyHidesIt) {
  host_->request_close("main");
  host_->run_pending();
  ASSERT_NE(host_->window("main"), nullptr);
  EXPECT_FALSE(host_->window("main")->visible);
  EXPECT_FALSE(host_->exited());
  host_->tray_event({shell::TrayEventKind::menu_item, "main", "show"});
  host_->run_pending();
  EXPECT_TRUE(host_->window("main")->visible);
}

TEST_F(Started, ClosingTheMainWindowWithNoTrayMinimisesIt) {
  host_->tray_host = false;
  host_->request_close("main");
  host_->run_pending();
  ASSERT_NE(host_->window("main"), nullptr);
  EXPECT_TRUE(host_->window("main")->visible) << "still on the taskbar";
  EXPECT_TRUE(host_->window("main")->minimized);
  EXPECT_FALSE(host_->exited());
}

TEST_F(Started, MainPageLoadResetsWhatTheOldPageStarted) {
  auto& state = host_->state();
  auto downloads = state.get<downloads::DownloadState>();
  auto music = state.get<music::MusicNativeState>();
  auto voice = state.get<голос_натив::ГолосНатив>();
  auto capture = state.get<screen_capture::КартинкаПоказа>();
  auto share = state.get<native_share::ПоказНатив>();
  music->fields.preview = music::Preview{.generation = 7};
  auto worker_active = music->fields.preview->active;
  capture->slot->gate.current = "41";
  // The window's first page load already ran one reset; this one must run another.
  const auto entry = downloads->entry.load();
  const auto stops = voice->start_generation->load();
  const auto generation = capture->slot->gate.generation;
  const auto share_generation = share->capture->gate.generation;

  host_->page_loaded("main", main_page);
  host_->run_pending();

  EXPECT_EQ(downloads->entry.load(), entry + 1);
  EXPECT_FALSE(music->fields.preview.has_value());
  EXPECT_FALSE(worker_active->load()) << "the preview worker is told to end";
  EXPECT_EQ(voice->start_generation->load(), stops + 1);
  EXPECT_EQ(capture->slot->gate.generation, generation + 1);
  EXPECT_EQ(capture->slot->gate.cancelled, std::deque<std::string>{"41"});
  EXPECT_EQ(share->capture->gate.generation, share_generation + 1);
}

TEST_F(Started, PageLoadsOutsideTheMainWindowResetNothing) {
  auto downloads = host_->state().get<downloads::DownloadState>();
  const auto entry = downloads->entry.load();
  ASSERT_TRUE(host_->create_window({.label = "game-overlay", .url = "about:blank"}));
  host_->page_loaded("game-overlay", "about:blank");
  ASSERT_TRUE(host_->create_window({.label = "login", .url = "about:blank"}));
  host_->page_loaded("login", "https://quoval.ru/?app=1");
  host_->run_pending();
  EXPECT_EQ(downloads->entry.load(), entry);
  auto permissions = host_->state().get<MediaPermissionState>();
  EXPECT_TRUE(permissions->labels.contains("login"));
  EXPECT_FALSE(permissions->labels.contains("game-overlay"));

  host_->destroy("login");
  host_->run_pending();
  EXPECT_FALSE(permissions->labels.contains("login"));
  EXPECT_EQ(downloads->entry.load(), entry) << "only the main window's destruction resets";
}

TEST_F(Started, ExitRequestShutsTheOverlayAndInvalidatesSaves) {
  auto downloads = host_->state().get<downloads::DownloadState>();
  auto inbox = host_->state().get<overlay_host::Inbox>();
  const auto entry = downloads->entry.load();
  host_->tray_event({shell::TrayEventKind::menu_item, "main", "quit"});
  host_->run_pending();
  EXPECT_TRUE(host_->exited());
  EXPECT_EQ(host_->exit_code(), 0);
  EXPECT_EQ(downloads->entry.load(), entry + 1);
  EXPECT_TRUE(inbox->closed);
}

TEST_F(Started, CommandRoadWithTheBuiltInAccessTable) {
  ASSERT_TRUE(host_->create_window({.label = "offline", .url = "offline.html"}));
  ASSERT_TRUE(host_->create_window({.label = "screen-viewer", .url = "about:blank"}));
  // Admitted, and its body refuses a call without a snapshot.
  EXPECT_EQ(reply_text("main", main_page, "overlay_push"), "invalid-overlay-snapshot");
  EXPECT_EQ(reply_text("main", main_page, "no_such_command"), "Command no_such_command not allowed by ACL");
  EXPECT_EQ(reply_text("offline", "quorin://localhost/offline.html", "native_voice_start"),
            "Command native_voice_start not allowed by ACL");
  EXPECT_EQ(reply_text("main", "https://quoval.ru/", "plugin:event|emit"),
            "Command plugin:event|emit not allowed by ACL");
  EXPECT_EQ(reply_text("screen-viewer", main_page, "plugin:app|version"),
            "Command plugin:app|version not allowed by ACL");

  auto version = host_->invoke("main", main_page, "plugin:app|version", shell::Json::object());
  host_->run_pending();
  auto reply = version.get();
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.value, "0.8.52");
}

TEST_F(Started, OpenerOpensOnlyTheScopedAddress) {
  auto opened = host_->invoke("main", main_page, "plugin:opener|open_url",
                              shell::Json{{"url", "ms-settings:privacy-webcam"}, {"with", nullptr}});
  auto refused = host_->invoke("main", main_page, "plugin:opener|open_url",
                               shell::Json{{"url", "https://quoval.ru/"}, {"with", nullptr}});
  host_->run_pending();
  EXPECT_TRUE(opened.get().ok);
  EXPECT_FALSE(refused.get().ok);
  EXPECT_EQ(host_->opened_urls(), std::vector<std::string>{"ms-settings:privacy-webcam"});
}

TEST_F(Started, SecondStartBringsTheMainWindowForward) {
  ASSERT_TRUE(host_->hide_window("main"));
  host_->second_start({{"quorin"}, "/"});
  host_->run_pending();
  EXPECT_TRUE(host_->window("main")->visible);
  EXPECT_TRUE(host_->window("main")->focused);
}

TEST(ToastQueue, ListenersSendParsedRequestsAndDropWhatTheyCannotRead) {
  auto [sender, receiver] = channel::make<toasts::ToastRequest>();
  page_listeners::Context context{std::make_shared<Boot>(),
                                  std::make_shared<toasts::ToastQueue>(toasts::ToastQueue{sender})};
  HeadlessShell host{shell::ShellSpec{}};
  ASSERT_TRUE(host.create_window({.label = "main", .url = "index.html"}));
  page_listeners::subscribe(host, page_listeners::toast_listeners(context));
  host.emit_from_page("main", "toast-show",
                      shell::Json{{"id", 7},
                                  {"tag", "dm-1"},
                                  {"title", "Алиса"},
                                  {"body", "привет"},
                                  {"session", "s"},
                                  {"url", ""},
                                  {"silent", false}});
  host.emit_from_page("main", "toast-show", shell::Json{{"id", "not a number"}});
  host.emit_from_page("main", "toast-remove", "dm-1");
  host.emit_from_page("main", "toast-remove", 5);
  host.emit_from_page("main", "toast-clear", nullptr);
  host.run_pending();
  using namespace std::chrono_literals;
  auto show = receiver.receive(0ms);
  ASSERT_TRUE(show && std::holds_alternative<toasts::Show>(*show));
  EXPECT_EQ(std::get<toasts::Show>(*show).toast.title, "Алиса");
  auto remove = receiver.receive(0ms);
  ASSERT_TRUE(remove && std::holds_alternative<toasts::Remove>(*remove));
  EXPECT_EQ(std::get<toasts::Remove>(*remove).tag, "dm-1");
  auto clear = receiver.receive(0ms);
  EXPECT_TRUE(clear && std::holds_alternative<toasts::Clear>(*clear));
  EXPECT_FALSE(receiver.receive(0ms)) << "unreadable payloads send nothing";

  // While only the login window stands, toast requests are dropped.
  ASSERT_TRUE(host.hide_window("main"));
  ASSERT_TRUE(host.create_window({.label = "login", .url = "about:blank"}));
  host.emit_from_page("login", "toast-clear", nullptr);
  host.run_pending();
  EXPECT_FALSE(receiver.receive(0ms));
}

TEST(PageListeners, ATaskbarFlashAsksForTheMainWindowsAttention) {
  page_listeners::Context context{std::make_shared<Boot>()};
  HeadlessShell host{shell::ShellSpec{}};
  ASSERT_TRUE(host.create_window({.label = "main", .url = "index.html"}));
  ASSERT_TRUE(host.hide_window("main"));
  page_listeners::subscribe(host, page_listeners::taskbar_listeners(context));
  host.emit_from_page("main", "taskbar-flash", nullptr);
  EXPECT_EQ(host.window("main")->attention_requests, 0) << "window work waits for the main thread";
  host.run_pending();
  EXPECT_EQ(host.window("main")->attention_requests, 1);
  // The payload is never read.
  host.emit_from_page("main", "taskbar-flash", "anything");
  host.run_pending();
  EXPECT_EQ(host.window("main")->attention_requests, 2);
}

TEST(ToastQueue, SendsFailOnceTheReceiverIsGone) {
  auto [sender, receiver] = channel::make<toasts::ToastRequest>();
  EXPECT_TRUE(sender.send(toasts::Clear{}));
  { auto gone = std::move(receiver); }
  EXPECT_FALSE(sender.send(toasts::Clear{}));
}

// A clock whose waits are over at once: the delivery's 1.5 s pass without the test waiting them.
class NoWaitClock final : public toasts::ClickClock {
 public:
  std::chrono::steady_clock::time_point now() override { return {}; }
  void sleep_for(std::chrono::milliseconds span) override { slept.store(span.count()); }
  std::atomic<long> slept{0};
};

TEST(PageListeners, TheSecondUiReadyDeliversTheParkedClickToTheMainPage) {
  auto clock = std::make_shared<NoWaitClock>();
  auto told = std::make_shared<std::atomic<int>>(0);  // the delivery thread may outlive a failed test
  page_listeners::Context context{std::make_shared<Boot>()};
  context.toast_clicks = std::make_shared<toasts::ToastClickState>(
      toasts::ClickRoad{[] {}, [told](const records::ToastClick& click) { told->store(static_cast<int>(click.id)); }},
      clock);
  HeadlessShell host{shell::ShellSpec{}};
  ASSERT_TRUE(host.create_window({.label = "main", .url = "index.html"}));
  page_listeners::subscribe(host, page_listeners::page_ready_listeners(context));
  toasts::on_toast_click(*context.toast_clicks, records::ToastClick{6, "t", "s", ""});
  EXPECT_EQ(told->load(), 0) << "parked until the page is ready";
  host.emit_from_page("main", "ui-ready", nullptr);
  host.run_pending();
  for (int i = 0; i < 1000 && told->load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(told->load(), 6);
  EXPECT_EQ(clock->slept.load(), 1500);
  EXPECT_TRUE(context.toast_clicks->page_ready.load());
}

TEST(Startup, ContextFailureEndsTheProcessWithCode101) {
  auto failing = [] { return std::expected<config::StartupContext, std::string>(std::unexpected("broken")); };
  auto never = [](shell::ShellSpec, int, char**) -> std::expected<std::unique_ptr<shell::Shell>, std::string> {
    ADD_FAILURE() << "no shell is built without a context";
    return std::unexpected("unreachable");
  };
  EXPECT_EQ(startup::run(0, nullptr, failing, never), startup::context_failure_exit_code);
}

// A shell whose loop leaves a blocking task behind that reaches the shell after the runtime's
// stop has given up on it.
class HeldShell final : public shell::Shell {
 public:
  HeldShell(shell::ShellSpec spec, std::shared_ptr<std::atomic<int>> outcome)
      : inner_(std::move(spec)), outcome_(std::move(outcome)) {}
  ~HeldShell() override { destroyed_->store(true); }
  shell::App& app() override { return inner_; }
  int run(shell::RunEventHook) override {
    command_runtime().spawn_blocking([&app = inner_, destroyed = destroyed_, outcome = outcome_] {
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      outcome->store(destroyed->load() ? 1 : 2);
      (void)app.window_exists("main");
    });
    return 0;
  }

 private:
  HeadlessShell inner_;
  std::shared_ptr<std::atomic<bool>> destroyed_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<int>> outcome_;
};

// Runs the whole start with that shell and ends the process: 0 when the task found the shell alive.
[[noreturn]] void run_with_a_held_shell() {
  auto outcome = std::make_shared<std::atomic<int>>(0);
  auto context = [] { return config::build_context(); };
  auto held = [outcome](shell::ShellSpec spec, int,
                        char**) -> std::expected<std::unique_ptr<shell::Shell>, std::string> {
    return std::make_unique<HeldShell>(std::move(spec), outcome);
  };
  const int code = startup::run(0, nullptr, context, held);
  while (outcome->load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::_Exit(code == 0 && outcome->load() == 2 ? 0 : 1);
}

TEST(Startup, TheShellOutlivesATaskThatStillHoldsIt) {
  // The stop is the command runtime's, once per process: it runs in a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_with_a_held_shell(), ::testing::ExitedWithCode(0), "");
}

TEST(Startup, ContextIsBuiltOnALargeStack) {
  auto context = startup::build_context_on_large_stack();
  ASSERT_TRUE(context) << context.error();
  EXPECT_EQ(context->config.product_name, "QUORIN");
}

}  // namespace
}  // namespace quorin
