#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/shell/headless/headless_shell.h"
#include "src/lib/session/download_entry.h"
#include "src/app/invoke_chain.h"
#include "src/lib/windows/state.h"
#include "src/lib/login/window.h"
#include "src/app/page_listeners.h"
#include "src/lib/windows/page_ready_watchdog.h"
#include "src/lib/session/store.h"
#include "src/lib/windows/front.h"
#include "tests/support/scratch_home.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;

constexpr const char* login_page = "https://quoval.ru/?app=1";

template <class T>
std::function<void(shell::StateRegistry&)> managed() {
  return [](shell::StateRegistry& registry) { registry.manage_once(std::make_shared<T>()); };
}

// A shell with the login machinery wired as start-up wires it, and a main window.
class LoginFlow : public ::testing::Test {
 protected:
  LoginFlow() {
    shell::ShellSpec spec;
    spec.managed = {managed<LoginState>(), managed<LoginReload>(), managed<downloads::DownloadState>(),
                    managed<Boot>()};
    spec.invoke = invoke_chain;
    spec.access = [](const shell::AccessRequest&) { return true; };
    spec.page_load = [](shell::App& app, const shell::PageLoadEvent& event) { login::on_page_load(app, event); };
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    EXPECT_TRUE(host->start([](shell::App& app, shell::RunEvent& event) {
      if (event.kind == shell::RunEventKind::window_destroyed && event.label == "login") {
        login::on_window_destroyed(app);
      }
    }));
    boot = host->state().get<Boot>();
    page_listeners::subscribe(*host, page_listeners::session_listeners({boot}));
    shell::WindowOptions main;
    main.label = "main";
    main.url = "index.html";
    EXPECT_TRUE(host->create_window(main));
  }
  ~LoginFlow() override { boot->generation.fetch_add(1'000'000); }  // no watchdog outlives the shell

  void open_login(const std::string& origin = "") {
    host->emit_from_page("main", "app-login", origin);
    host->run_pending();
  }

  LoginState::Fields fields() {
    auto state = host->state().get<LoginState>();
    std::lock_guard lock(state->mutex);
    return state->fields;
  }

  shell::Reply call(const std::string& window, const std::string& command, shell::Json args) {
    auto page = host->window(window) ? host->window(window)->url : std::string();
    auto future = host->invoke(window, page, command, std::move(args));
    EXPECT_EQ(future.wait_for(5s), std::future_status::ready) << command;
    return future.get();
  }
  bool replied_true(const std::string& window, const std::string& command, shell::Json args) {
    auto reply = call(window, command, std::move(args));
    return reply.ok && reply.value == shell::Json(true);
  }

  bool token_stored() { return std::filesystem::exists(*session::token_path()); }

  testing::ScratchHome home;
  std::unique_ptr<shell::headless::HeadlessShell> host;
  std::shared_ptr<Boot> boot;
};

TEST_F(LoginFlow, OpensInFrontWithAFreshTripAndTheAdapter) {
  open_login();
  const auto* login = host->window("login");
  ASSERT_NE(login, nullptr);
  auto state = fields();
  EXPECT_EQ(state.trip.size(), 64u);
  EXPECT_EQ(state.trip.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(state.origin, "https://quoval.ru");
  EXPECT_TRUE(state.shown);
  EXPECT_FALSE(state.finished || state.ui_ready);
  EXPECT_EQ(login->url, login_page);
  EXPECT_EQ(login->options.title, "QUORIN — вход");
  EXPECT_EQ(login->options.width, 1100);
  EXPECT_EQ(login->options.min_height, 600);
  EXPECT_TRUE(login->options.center);
  EXPECT_EQ(login->options.screen_of, "main");
  const auto& script = login->options.initialization_script;
  EXPECT_NE(script.find("})(\"https://quoval.ru\", '" + state.trip + "');"), std::string::npos);
  EXPECT_NE(script.find("__QUOVAL_LOGIN_TRIP__"), std::string::npos);
  EXPECT_TRUE(login->visible && login->focused);
  EXPECT_FALSE(host->window("main")->visible);
  EXPECT_FALSE(boot->ready.load());

  // A second request raises the shown window and keeps the trip.
  ASSERT_TRUE(host->minimize_window("login"));
  open_login("https://quoval.app");
  EXPECT_EQ(fields().trip, state.trip);
  EXPECT_FALSE(host->window("login")->minimized);
  EXPECT_EQ(host->window("login")->url, login_page);

  // Each opening draws its own trip.
  host->request_close("login");
  host->run_pending();
  open_login();
  EXPECT_NE(fields().trip, state.trip);
}

TEST_F(LoginFlow, OriginIsChosenFromTheTableOnly) {
  struct Case {
    shell::Json payload;
    std::string origin;
  };
  const Case cases[] = {
      {"https://cdn.quoval.ru///", "https://cdn.quoval.ru"},
      {"https://quoval.app", "https://quoval.app"},
      {"https://evil.example", "https://quoval.ru"},
      {"https://quoval.ru.evil", "https://quoval.ru"},
      {"", "https://quoval.ru"},
      {42, "https://quoval.ru"},
  };
  for (const auto& c : cases) {
    host->emit_from_page("main", "app-login", c.payload);
    host->run_pending();
    EXPECT_EQ(fields().origin, c.origin) << c.payload.dump();
    EXPECT_EQ(host->window("login")->url, c.origin + "/?app=1");
    host->request_close("login");
    host->run_pending();
    EXPECT_TRUE(fields().trip.empty());
  }
}

TEST_F(LoginFlow, UiReadyNeedsTheWindowTheTripAndTheOrigin) {
  open_login();
  const auto trip = fields().trip;
  EXPECT_FALSE(replied_true("login", "login_ui_ready", {{"trip", ""}}));
  EXPECT_FALSE(replied_true("login", "login_ui_ready", {{"trip", std::string(64, '0')}}));
  EXPECT_FALSE(replied_true("main", "login_ui_ready", {{"trip", trip}}));
  EXPECT_FALSE(fields().ui_ready);
  EXPECT_FALSE(call("login", "login_ui_ready", {}).ok);  // the argument error of the command layer
  EXPECT_FALSE(call("login", "login_ui_ready", {{"trip", 5}}).ok);

  // The offline page stands in front: a ready login page puts the login window back.
  ASSERT_TRUE(host->create_window({.label = "offline", .url = "offline.html"}));
  EXPECT_TRUE(replied_true("login", "login_ui_ready", {{"trip", trip}}));
  host->run_pending();
  EXPECT_TRUE(fields().ui_ready);
  EXPECT_TRUE(boot->ready.load());
  EXPECT_FALSE(host->window("offline")->visible);
  EXPECT_TRUE(host->window("login")->focused);

  // A new load of the login page wants a new ready; a page of another origin cannot give it.
  host->page_loaded("login", "https://steamcommunity.com/openid");
  EXPECT_FALSE(fields().ui_ready);
  EXPECT_FALSE(boot->ready.load());
  EXPECT_FALSE(replied_true("login", "login_ui_ready", {{"trip", trip}}));
}

TEST_F(LoginFlow, TokenIsStoredOnceFromTheRightWindowTripAndOrigin) {
  open_login();
  const auto trip = fields().trip;
  const std::string token = "session-token-0123456789";
  struct Refused {
    std::string name;
    std::string window;
    shell::Json args;
  };
  const Refused refused[] = {
      {"wrong trip", "login", {{"token", token}, {"trip", std::string(64, 'f')}}},
      {"empty trip", "login", {{"token", token}, {"trip", ""}}},
      {"long trip", "login", {{"token", token}, {"trip", trip + "0"}}},
      {"main window", "main", {{"token", token}, {"trip", trip}}},
      {"15 bytes", "login", {{"token", std::string(15, 'x')}, {"trip", trip}}},
      {"4097 bytes", "login", {{"token", std::string(4097, 'x')}, {"trip", trip}}},
      {"space", "login", {{"token", "session token 0123456789"}, {"trip", trip}}},
      {"tab", "login", {{"token", "session\ttoken0123456789"}, {"trip", trip}}},
      {"delete", "login", {{"token", "session\x7ftoken0123456789"}, {"trip", trip}}},
      {"non-ASCII", "login", {{"token", "session-tokén-0123456789"}, {"trip", trip}}},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(replied_true(r.window, "finish_app_login", r.args)) << r.name;
    EXPECT_FALSE(fields().finished) << r.name;
    EXPECT_FALSE(token_stored()) << r.name;
  }
  // The same trip from a page of another origin in the login window.
  host->page_loaded("login", "https://store.steampowered.com/login");
  EXPECT_FALSE(replied_true("login", "finish_app_login", {{"token", token}, {"trip", trip}}));
  EXPECT_FALSE(token_stored());
  host->page_loaded("login", "https://quoval.ru/after");

  auto downloads = host->state().get<downloads::DownloadState>();
  const auto entry = downloads->entry.load();
  EXPECT_TRUE(replied_true("login", "finish_app_login", {{"token", token}, {"trip", trip}}));
  EXPECT_EQ(session::read_token(nullptr), token);
  EXPECT_EQ(downloads->entry.load(), entry + 1);
  EXPECT_TRUE(fields().trip.empty());
  EXPECT_TRUE(host->state().get<LoginReload>()->pending.load());

  // The window goes; the main window comes back on its own origin's root.
  host->run_pending();
  EXPECT_EQ(host->window("login"), nullptr);
  EXPECT_TRUE(host->window("main")->visible);
  EXPECT_EQ(host->window("main")->url, "quorin://localhost/");
  EXPECT_FALSE(host->state().get<LoginReload>()->pending.load());

  // The trip is spent, even for a login window that came back.
  session::write_token(nullptr, {});
  ASSERT_TRUE(host->create_window({.label = "login", .url = login_page}));
  EXPECT_FALSE(replied_true("login", "finish_app_login", {{"token", token}, {"trip", trip}}));
  EXPECT_FALSE(replied_true("login", "login_ui_ready", {{"trip", trip}}));
  EXPECT_FALSE(token_stored());
}

TEST_F(LoginFlow, SecondFinishForOneTripIsRefused) {
  open_login();
  const auto trip = fields().trip;
  // The first is accepted and stores on its own thread; the second comes at once after it.
  auto first = host->invoke("login", host->window("login")->url, "finish_app_login",
                            shell::Json{{"token", "first-token-0123456789"}, {"trip", trip}});
  EXPECT_FALSE(replied_true("login", "finish_app_login", {{"token", "second-token-012345678"}, {"trip", trip}}));
  ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(first.get().value, shell::Json(true));
  EXPECT_EQ(session::read_token(nullptr), "first-token-0123456789");
}

TEST_F(LoginFlow, FinishBeforeTheWindowWasShownIsRefused) {
  // Opened, but the set-up task has not run yet.
  host->emit_from_page("main", "app-login", "");
  host->run_pending();
  host->request_close("login");
  host->run_pending();
  {
    auto state = host->state().get<LoginState>();
    std::lock_guard lock(state->mutex);
    state->fields = {std::string(64, 'a'), "https://quoval.ru", false, false, false};
    state->window_trip = std::string(64, 'a');
  }
  ASSERT_TRUE(host->create_window({.label = "login", .url = login_page}));
  EXPECT_FALSE(replied_true("login", "finish_app_login",
                            {{"token", "session-token-0123456789"}, {"trip", std::string(64, 'a')}}));
  EXPECT_FALSE(token_stored());
}

TEST_F(LoginFlow, ClosingTheLoginWindowCancelsAndRaisesTheMainWindow) {
  open_login();
  const auto trip = fields().trip;
  const auto generation = boot->generation.load();
  host->request_close("login");
  host->run_pending();
  EXPECT_EQ(host->window("login"), nullptr);
  EXPECT_TRUE(fields().trip.empty());
  EXPECT_GT(boot->generation.load(), generation);
  EXPECT_TRUE(boot->ready.load());
  EXPECT_TRUE(host->window("main")->visible);
  EXPECT_EQ(host->window("main")->url, "quorin://localhost/index.html");  // raised, not reloaded
  ASSERT_TRUE(host->create_window({.label = "login", .url = login_page}));
  EXPECT_FALSE(replied_true("login", "finish_app_login", {{"token", "session-token-0123456789"}, {"trip", trip}}));
}

TEST_F(LoginFlow, OpensOnlyPublicDocumentsForTheCurrentLogin) {
  open_login();
  const auto trip = fields().trip;
  EXPECT_TRUE(replied_true("login", "open_login_document", {{"trip", trip}, {"url", "https://quoval.ru/privacy/"}}));
  EXPECT_FALSE(replied_true("login", "open_login_document", {{"trip", trip}, {"url", "https://quoval.ru/privacy/x"}}));
  EXPECT_FALSE(replied_true("login", "open_login_document", {{"trip", trip}, {"url", "https://evil.example/terms"}}));
  EXPECT_FALSE(replied_true("login", "open_login_document", {{"trip", "x"}, {"url", "https://quoval.ru/terms"}}));
  EXPECT_FALSE(replied_true("main", "open_login_document", {{"trip", trip}, {"url", "https://quoval.ru/terms"}}));
  EXPECT_EQ(host->opened_urls(), std::vector<std::string>{"https://quoval.ru/privacy/"});
}

TEST_F(LoginFlow, LoginHoldIsTheLoginWindowWithoutAVisibleMainWindow) {
  EXPECT_FALSE(login::login_in_front(*host));
  open_login();
  EXPECT_TRUE(login::login_in_front(*host));
  ASSERT_TRUE(host->show_window("main"));
  EXPECT_FALSE(login::login_in_front(*host));
  ASSERT_TRUE(host->destroy_window("main"));
  EXPECT_TRUE(login::login_in_front(*host));
}

class Watchdog : public LoginFlow {
 protected:
  void settle(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
    host->run_pending();
  }
};

TEST_F(Watchdog, NoReadyInTimeShowsTheOfflinePage) {
  page_ready_watchdog::arm(*host, boot, 30ms);
  settle(200ms);
  ASSERT_NE(host->window("offline"), nullptr);
  EXPECT_TRUE(host->window("offline")->visible);
  EXPECT_EQ(host->window("offline")->options.title, "QUORIN — не удалось открыть");
  EXPECT_TRUE(host->window("offline")->options.center);
  EXPECT_EQ(host->window("offline")->options.screen_of, "main");
  EXPECT_FALSE(host->window("main")->visible);
  // Closing the offline page ends the program with exit code 0.
  host->request_close("offline");
  host->run_pending();
  EXPECT_TRUE(host->exited());
  EXPECT_EQ(host->exit_code(), 0);
}

TEST_F(Watchdog, ReadyInTimeKeepsTheMainWindow) {
  page_ready_watchdog::arm(*host, boot, 150ms);
  std::this_thread::sleep_for(20ms);
  host->emit_from_page("main", "ui-ready", nullptr);
  boot->ready.store(true);
  settle(300ms);
  EXPECT_EQ(host->window("offline"), nullptr);
  EXPECT_TRUE(host->window("main")->visible);
}

TEST_F(Watchdog, OnlyTheLatestArmingCounts) {
  page_ready_watchdog::arm(*host, boot, 30ms);
  page_ready_watchdog::arm(*host, boot, 400ms);
  settle(150ms);
  EXPECT_EQ(host->window("offline"), nullptr) << "the older arming's check is void";
  settle(450ms);
  EXPECT_NE(host->window("offline"), nullptr);
}

TEST_F(Watchdog, ReadyFromBeforeTheArmingDoesNotCount) {
  boot->ready.store(true);  // the earlier page was ready
  page_ready_watchdog::arm(*host, boot, 30ms);
  settle(200ms);
  EXPECT_NE(host->window("offline"), nullptr);
}

}  // namespace
}  // namespace quorin
