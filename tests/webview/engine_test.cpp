#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "platform/shell/headless/headless_shell.h"
#include "src/lib/windows/state.h"
#include "src/lib/webview/media_permission_state.h"
#include "src/lib/webview/handlers.h"
#include "src/lib/webview/page_mute.h"
#include "tests/support/log_capture.h"

namespace quorin::webview {
namespace {

using namespace std::chrono_literals;
using shell::PermissionKind;
using shell::PermissionState;

template <class T>
std::function<void(shell::StateRegistry&)> managed() {
  return [](shell::StateRegistry& registry) { registry.manage_once(std::make_shared<T>()); };
}

class WebviewEngine : public ::testing::Test {
 protected:
  WebviewEngine() {
    shell::ShellSpec spec;
    spec.managed = {managed<LoginState>(), managed<MediaPermissionState>()};
    spec.page_load = [](shell::App& app, const shell::PageLoadEvent& event) {
      if (event.phase == shell::PageLoadPhase::started) install_capture_permission_handler(app, event.label);
    };
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    EXPECT_TRUE(host->start({}));
  }
  void open(const std::string& label, const std::string& url) {
    ASSERT_TRUE(host->create_window({.label = label, .url = url}));
  }
  PermissionState ask(const std::string& label, PermissionKind kind, const char* from, bool gesture = false) {
    return host->request_permission(label, {kind, std::string(from), gesture});
  }
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

TEST_F(WebviewEngine, EveryWindowGetsOneHandlerThatDecidesCaptureAndClipboard) {
  open("main", "index.html");
  open("login", "https://quoval.ru/?app=1");
  EXPECT_EQ(ask("main", PermissionKind::microphone, "quorin://localhost"), PermissionState::allow);
  EXPECT_EQ(ask("main", PermissionKind::camera, "quorin://localhost"), PermissionState::allow);
  EXPECT_EQ(ask("main", PermissionKind::camera, "https://localhost"), PermissionState::deny);
  EXPECT_EQ(ask("login", PermissionKind::microphone, "https://quoval.ru"), PermissionState::deny);
  EXPECT_EQ(ask("main", PermissionKind::clipboard_read, "quorin://localhost", true), PermissionState::allow);
  EXPECT_EQ(ask("main", PermissionKind::clipboard_read, "quorin://localhost", false), PermissionState::deny);
  EXPECT_EQ(ask("main", PermissionKind::other, "quorin://localhost"), PermissionState::engine_default);
  {
    auto login = host->state().get<LoginState>();
    std::lock_guard lock(login->mutex);
    login->fields.trip = std::string(64, 'b');
    login->fields.origin = "https://quoval.ru";
  }
  EXPECT_EQ(ask("login", PermissionKind::clipboard_read, "https://quoval.ru", true), PermissionState::allow);

  // The main page navigates elsewhere: the page address counts, not just the asker.
  host->page_loaded("main", "https://quoval.ru/");
  EXPECT_EQ(ask("main", PermissionKind::camera, "quorin://localhost"), PermissionState::deny);

  // Only the main window has its engine's own features off.
  EXPECT_FALSE(host->window("main")->engine_settings.context_menu);
  EXPECT_FALSE(host->window("main")->engine_settings.autofill);
  EXPECT_FALSE(host->window("main")->engine_settings.password_saving);
  EXPECT_TRUE(host->window("login")->engine_settings.context_menu);

  // Reloads keep the one handler; a destroyed window's label must be forgotten by its owner.
  host->page_loaded("main", "quorin://localhost/index.html");
  auto labels = host->state().get<MediaPermissionState>();
  {
    std::lock_guard lock(labels->mutex);
    EXPECT_EQ(labels->labels.size(), 2u);
  }
}

TEST_F(WebviewEngine, RememberedClipboardGrantsAreResetOthersStay) {
  // The window exists before its first page load, so its simulated profile can be seeded.
  shell::ShellSpec spec;
  spec.managed = {managed<LoginState>(), managed<MediaPermissionState>()};
  auto quiet = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
  ASSERT_TRUE(quiet->start({}));
  ASSERT_TRUE(quiet->create_window({.label = "main", .url = "index.html"}));
  quiet->engine("main")->saved_permissions = {
      {PermissionKind::clipboard_read, "https://a.example", PermissionState::allow},
      {PermissionKind::camera, "https://b.example", PermissionState::allow},
      {PermissionKind::clipboard_read, "https://c.example", PermissionState::deny},
  };
  testing::LogCapture log;
  install_capture_permission_handler(*quiet, "main");
  const auto& left = quiet->window("main")->saved_permissions;
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].kind, PermissionKind::camera);
  EXPECT_NE(log.all().find("[окно] сброшено сохранённых разрешений буфера: 2 (не по умолчанию было 3)"),
            std::string::npos);
}

TEST_F(WebviewEngine, PageMuteFollowsTheEpochAndKeepsTheUsersOwnMute) {
  open("main", "index.html");
  EXPECT_EQ(set_page_muted(*host, "main", 5, true), true);
  EXPECT_EQ(set_page_muted(*host, "main", 4, false), std::unexpected(std::string("epoch-revoked")));
  EXPECT_TRUE(host->window("main")->muted);
  EXPECT_EQ(set_page_muted(*host, "main", 5, false), false);  // the same epoch again is accepted
  restore_page_mute(*host, "main", 4);                        // another epoch: nothing
  EXPECT_FALSE(host->window("main")->muted);

  // A page the user muted before sharing stays muted.
  open("viewer", "about:blank");
  ASSERT_TRUE(host->set_page_muted("viewer", true));
  EXPECT_EQ(set_page_muted(*host, "viewer", 1, false), true);
  EXPECT_EQ(set_page_muted(*host, "viewer", 2, true), true);
  restore_page_mute(*host, "viewer", 2);
  EXPECT_TRUE(host->window("viewer")->muted);

  host->engine("viewer")->mute_fails = true;
  EXPECT_EQ(set_page_muted(*host, "viewer", 3, true), std::unexpected(std::string("page-mute-unconfirmed")));
}

TEST_F(WebviewEngine, PageMuteRequestGivesUpWhenTheMainThreadIsBusy) {
  open("main", "index.html");
  // The registry is the process's: epochs go on from the test before.
  // Nobody runs the main thread's queue: the request times out.
  auto busy = std::async(std::launch::async, [&] { return request_page_mute(*host, "main", 1000, true, 100ms); });
  EXPECT_EQ(busy.get(), std::unexpected(std::string("page-mute-unconfirmed")));
  host->run_pending();  // the late task runs but its answer is nobody's

  auto served = std::async(std::launch::async, [&] { return request_page_mute(*host, "main", 1001, true, 2s); });
  for (int i = 0; i < 200 && served.wait_for(5ms) != std::future_status::ready; ++i) host->run_pending();
  EXPECT_EQ(served.get(), true);
}

}  // namespace
}  // namespace quorin::webview
