// The login window in the real browser engine, on a loopback stand-in of the sign-in page: the
// adapter turns the page's events into the three login commands, and a token is stored only from
// the login window, its origin and its trip, once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "config/startup_context.h"
#include "platform/shell/qt/qt_shell.h"
#include "src/lib/windows/state.h"
#include "src/lib/login/window.h"
#include "src/app/main_window.h"
#include "src/lib/session/store.h"
#include "src/app/startup.h"
#include "tests/login_qt/sign_in_stand_in.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;

const std::string good_token = "qv1.Good-Token_0123456789";
const std::string other_token = "qv1.Other-Token_987654321";

struct Seen {
  std::mutex mutex;
  std::multiset<std::string> commands;  // what reached the program's command handler
  std::multiset<std::string> events;    // what reached the native event listeners
  std::size_t count(const std::string& command) {
    std::lock_guard lock(mutex);
    return commands.count(command);
  }
};

class LoginWindowQt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = std::filesystem::temp_directory_path() / ("quorin-login-qt-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    stand_in = std::make_unique<testing::SignInStandIn>();
    setenv("QUORIN_LOGIN_ORIGIN", stand_in->origin().c_str(), 1);

    auto context = config::build_context();
    ASSERT_TRUE(context) << context.error();
    auto spec = startup::assemble(*context, {});
    spec.identifier += ".login-test";  // never hand over to a running copy of the program
    auto invoke = spec.invoke;
    spec.invoke = [invoke](shell::Invocation& invocation) {
      {
        std::lock_guard lock(seen.mutex);
        seen.commands.insert(invocation.command);
      }
      return invoke(invocation);
    };
    // The login window's capability names the service's hosts; here it names the stand-in.
    auto access = spec.access;
    const std::string page_prefix = stand_in->origin() + "/";
    spec.access = [access, page_prefix](const shell::AccessRequest& request) -> shell::AccessDecision {
      static const std::set<std::string> login_commands{"login_ui_ready", "open_login_document", "finish_app_login"};
      if (request.window == "login" && login_commands.contains(request.command) && request.page_url &&
          request.page_url->starts_with(page_prefix)) {
        return true;
      }
      return access(request);
    };
    static char name[] = "login_window_qt_test";
    static char* argv[] = {name, nullptr};
    auto built = shell::qt::build_shell(std::move(spec), 1, argv);
    ASSERT_TRUE(built) << built.error();
    shell = std::move(*built);
    ASSERT_TRUE(shell->start(main_window::handle_run_event));
    for (auto event : {"probe", "app-token-store", "app-logged-in"}) {
      shell->app().listen(event, [](const shell::PageEvent& e) {
        std::lock_guard lock(seen.mutex);
        seen.events.insert(e.name);
      });
    }
    auto& app = shell->app();
    login::open_login_window(app, app.state().get<Boot>(), "");
    ASSERT_TRUE(shell->spin_until([] { return stand_in->report_of("ui-ready").has_value(); }, 60s))
        << "the stand-in page never reported";
  }

  static void TearDownTestSuite() {
    if (shell) shell->app().state().get<Boot>()->generation.fetch_add(1'000'000);
    shell.reset();
    stand_in.reset();
    std::filesystem::remove_all(home);
  }

  static LoginState::Fields fields() {
    auto state = shell->app().state().get<LoginState>();
    std::lock_guard lock(state->mutex);
    return state->fields;
  }

  // Runs `work` (a script expression, may be a promise) in the login page; its outcome.
  static nlohmann::json step(const std::string& name, const std::string& work) {
    EXPECT_TRUE(shell->app().eval("login", "step('" + name + "', () => " + work + ")"));
    std::optional<nlohmann::json> report;
    shell->spin_until([&] { return (report = stand_in->report_of(name)).has_value(); }, 20s);
    EXPECT_TRUE(report) << name;
    return report.value_or(nlohmann::json::object());
  }

  static bool stored() { return std::filesystem::exists(*session::token_path()); }

  static inline std::filesystem::path home;
  static inline std::unique_ptr<testing::SignInStandIn> stand_in;
  static inline std::unique_ptr<shell::qt::QtShell> shell;
  static inline Seen seen;
};

TEST_F(LoginWindowQt, OpensOnTheStandInWithTheAdapterAndTheTrip) {
  auto loaded = stand_in->report_of("loaded");
  ASSERT_TRUE(loaded);
  EXPECT_EQ((*loaded)["value"]["trip"], "string");
  EXPECT_EQ((*loaded)["value"]["frozen"], true);
  auto ready = *stand_in->report_of("ui-ready");
  EXPECT_EQ(ready["ok"], true) << ready.dump();
  EXPECT_EQ(seen.count("login_ui_ready"), 1u);
  auto state = fields();
  EXPECT_EQ(state.origin, stand_in->origin());
  EXPECT_TRUE(state.shown && state.ui_ready);
  EXPECT_TRUE(shell->app().state().get<Boot>()->ready.load());
  EXPECT_EQ(step("trip", "window.__QUOVAL_LOGIN_TRIP__ === " + nlohmann::json(state.trip).dump())["value"], true);
  auto visible = shell->app().window_visible("login");
  EXPECT_TRUE(visible && *visible);
}

TEST_F(LoginWindowQt, RefusedAttemptsStoreNothing) {
  const std::string shell_js = "window.__QUORIN_INTERNALS__";
  const std::string trip_js = "window.__QUOVAL_LOGIN_TRIP__";
  auto finish = [&](const std::string& token_js, const std::string& trip) {
    return shell_js + ".invoke('finish_app_login', {token: " + token_js + ", trip: " + trip + "})";
  };
  struct Attempt {
    std::string name;
    std::string work;
    bool refused_by_adapter;  // "login denied" on the page; else the command's own false
  };
  const Attempt attempts[] = {
      {"wrong-trip", finish("'" + good_token + "'", "'" + std::string(64, 'f') + "'"), false},
      {"bytes-15", finish("'a'.repeat(15)", trip_js), false},
      {"bytes-4097", finish("'a'.repeat(4097)", trip_js), false},
      {"space", finish("'qv1.Good Token_0123456789'", trip_js), false},
      {"tab", finish("'qv1.Good\\tToken_0123456789'", trip_js), false},
      {"non-ascii", finish("'qv1.Good-Tokén_0123456789'", trip_js), false},
      {"adapter-4097", shell_js + ".emit('app-token-store', 'a'.repeat(4097))", true},
      {"adapter-15",
       shell_js + ".emit('app-token-store', 'a'.repeat(15)).then(() => " + shell_js + ".emit('app-logged-in'))", true},
      {"adapter-other-event", shell_js + ".emit('probe', 1)", true},
      {"adapter-document", shell_js + ".emit('open-document', 'https://evil.example/terms')", true},
      {"adapter-via-outer", "window.__QUORIN__.event.emit('app-logged-in')", true},
  };
  for (const auto& attempt : attempts) {
    auto outcome = step(attempt.name, attempt.work);
    if (attempt.refused_by_adapter) {
      EXPECT_EQ(outcome["ok"], false) << attempt.name << " " << outcome.dump();
      EXPECT_EQ(outcome["error"], "login denied") << attempt.name;
    } else {
      EXPECT_EQ(outcome["ok"], true) << attempt.name << " " << outcome.dump();
      EXPECT_EQ(outcome["value"], false) << attempt.name;
    }
    EXPECT_FALSE(stored()) << attempt.name;
    EXPECT_FALSE(fields().finished) << attempt.name;
  }
  // The adapter hands the page's events to the commands only: none reached the event interface.
  EXPECT_EQ(seen.count("open_login_document"), 1u);
  {
    std::lock_guard lock(seen.mutex);
    EXPECT_TRUE(seen.events.empty());
  }
  // A refused hand-over shows the refusal with its retry button.
  auto overlay = step("overlay",
                      "[document.querySelector('.splash.splash-dead .splash-message[role=alert] p').textContent,"
                      " document.activeElement.textContent]");
  EXPECT_EQ(overlay["value"][0],
            "Не удалось завершить вход в приложение. Данные входа могли не сохраниться. Нажмите «Повторить».");
  EXPECT_EQ(overlay["value"][1], "Повторить");

  // The right window and trip from a page whose origin is not the login's.
  auto state = shell->app().state().get<LoginState>();
  const std::string origin = fields().origin;
  {
    std::lock_guard lock(state->mutex);
    state->fields.origin = "http://127.0.0.2:" + std::to_string(stand_in->port());
  }
  EXPECT_EQ(step("wrong-origin", finish("'" + good_token + "'", trip_js))["value"], false);
  {
    std::lock_guard lock(state->mutex);
    state->fields.origin = origin;
  }
  EXPECT_FALSE(stored());

  // The login window does not leave its origin.
  ASSERT_TRUE(shell->app().navigate("login", "http://127.0.0.2:" + std::to_string(stand_in->port()) + "/"));
  shell->spin_until([] { return false; }, 500ms);
  auto url = shell->app().page_url("login");
  ASSERT_TRUE(url);
  EXPECT_TRUE(url->starts_with(stand_in->origin() + "/")) << *url;
}

TEST_F(LoginWindowQt, TokenIsStoredOnceAndTheMainWindowComesBack) {
  const std::string shell_js = "window.__QUORIN_INTERNALS__";
  // The page hands its token over through the adapter; a second hand-over sent right behind the
  // adapter's (after its call has gone out) is refused. The window closes on the first, so its answer
  // to the page may never arrive: the stored token tells which hand-over won.
  ASSERT_TRUE(
      shell->app().eval("login", shell_js + ".emit('app-token-store', '" + good_token + "').then(() => { " + shell_js +
                                     ".emit('app-logged-in'); return new Promise((go) => setTimeout(go, 0)); })" +
                                     ".then(() => " + shell_js + ".invoke('finish_app_login', {token: '" + other_token +
                                     "', trip: window.__QUOVAL_LOGIN_TRIP__}))"));
  ASSERT_TRUE(shell->spin_until([] { return !shell->app().window_exists("login"); }, 20s));
  EXPECT_EQ(session::read_token(nullptr), good_token);
  EXPECT_TRUE(fields().trip.empty());
  auto visible = shell->app().window_visible("main");
  EXPECT_TRUE(visible && *visible);
  shell->spin_until([] { return shell->app().page_url("main").value_or("").starts_with("quorin://localhost/"); }, 10s);
  EXPECT_EQ(shell->app().page_url("main").value_or(""), "quorin://localhost/");
  // Nothing of the token is on disk in the clear.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find("Good-Token"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace quorin
