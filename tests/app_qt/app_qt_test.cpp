// The program's own start-up on the Qt shell: the main window opens on the embedded index page
// through the shell's scheme, the page's inline scripts run under its policy, an injected inline
// script does not, and bad calls get the shell's refusals while the program keeps running.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "config/startup_context.h"
#include "platform/shell/qt/qt_shell.h"
#include "src/lib/windows/state.h"
#include "src/lib/app/main_window.h"
#include "src/lib/app/startup.h"
#include "tests/support/log_capture.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;

struct Probe {
  std::mutex mutex;
  std::vector<shell::Json> answers;
  int main_loads = 0;

  std::size_t count() {
    std::lock_guard lock(mutex);
    return answers.size();
  }
};

class MainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_home = std::filesystem::temp_directory_path() / ("quorin-app-qt-" + std::to_string(::getpid()));
    setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    // The system's opener, as the shell finds it: it notes what it was given.
    std::filesystem::create_directories(data_home / "bin");
    std::ofstream(data_home / "bin" / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$QUORIN_OPENED\"\n";
    std::filesystem::permissions(data_home / "bin" / "xdg-open", std::filesystem::perms::owner_all);
    setenv("PATH", ((data_home / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);
    setenv("QUORIN_OPENED", (data_home / "opened").c_str(), 1);
    // Without a session bus libdbus would autolaunch one and the toolkit may wait on it forever.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorin-test-bus", 0);
    auto context = config::build_context(assets::embedded());
    ASSERT_TRUE(context) << context.error();
    auto spec = startup::assemble(*context, {});
    spec.identifier += ".app-test";  // never hand over to a running copy of the program
    auto page_load = spec.page_load;
    spec.page_load = [page_load](shell::App& app, const shell::PageLoadEvent& event) {
      page_load(app, event);
      if (event.label == "main" && event.phase == shell::PageLoadPhase::finished) {
        std::lock_guard lock(probe.mutex);
        ++probe.main_loads;
      }
    };
    static char name[] = "app_qt_test";
    static char* argv[] = {name, nullptr};
    auto built = shell::qt::build_shell(std::move(spec), 1, argv);
    ASSERT_TRUE(built) << built.error();
    shell = std::move(*built);
    ASSERT_TRUE(shell->start(main_window::handle_run_event));
    shell->app().listen("probe", [](const shell::PageEvent& event) {
      std::lock_guard lock(probe.mutex);
      probe.answers.push_back(shell::Json::parse(event.payload, nullptr, false));
    });
    ASSERT_TRUE(shell->spin_until(
        [] {
          std::lock_guard lock(probe.mutex);
          return probe.main_loads > 0;
        },
        60s))
        << "the main page never finished loading";
  }

  static void TearDownTestSuite() {
    if (shell) shell->app().state().get<Boot>()->ready.store(true);
    shell.reset();
    std::filesystem::remove_all(data_home);
  }

  // Runs script in the main page that emits "probe" with a value; returns that value.
  static shell::Json ask(const std::string& script) {
    const auto before = probe.count();
    EXPECT_TRUE(shell->app().eval("main", script));
    bool answered = shell->spin_until([&] { return probe.count() > before; }, 20s);
    EXPECT_TRUE(answered) << script;
    if (!answered) return nullptr;
    std::lock_guard lock(probe.mutex);
    return probe.answers.back();
  }

  static inline std::filesystem::path data_home;
  static inline std::unique_ptr<shell::qt::QtShell> shell;
  static inline Probe probe;
};

TEST_F(MainWindow, ServesTheEmbeddedIndexPageOnTheOwnScheme) {
  auto answer =
      ask("window.__QUORIN_INTERNALS__.emit('probe', {url: location.href, storage: String(window.quovalStorageState),"
          " policy: !!document.querySelector('head > meta[http-equiv=\"Content-Security-Policy\"]')})");
  EXPECT_EQ(answer["url"], "quorin://localhost/index.html");
  EXPECT_EQ(answer["storage"], "целое") << "the page's boot scripts ran under its policy";
  EXPECT_EQ(answer["policy"], true);
}

TEST_F(MainWindow, AnInjectedInlineScriptIsBlocked) {
  auto answer =
      ask("(() => { const s = document.createElement('script'); s.textContent = 'window.__injected = \"ran\"';"
          " document.head.appendChild(s);"
          " window.__QUORIN_INTERNALS__.emit('probe', {injected: String(window.__injected)}); })()");
  EXPECT_EQ(answer["injected"], "undefined");
}

TEST_F(MainWindow, BadCallsGetTheShellsRefusalsAndTheProgramGoesOn) {
  auto refusal = [](const std::string& call) {
    return ask("window.__QUORIN_INTERNALS__.invoke(" + call +
               ").then(v => window.__QUORIN_INTERNALS__.emit('probe', {ok: v}),"
               " e => window.__QUORIN_INTERNALS__.emit('probe', {error: String(e)}))");
  };
  EXPECT_EQ(refusal("'no_such_command', {}")["error"], "Command no_such_command not allowed by ACL");
  EXPECT_EQ(refusal("'music_native_stop', {}")["error"], "Command music_native_stop not found");
  EXPECT_EQ(refusal("'plugin:process|exit', {code: 3}")["error"], "Command plugin:process|exit not allowed by ACL");
  EXPECT_EQ(refusal("'plugin:app|version', {}")["ok"], "0.8.52");
}

TEST_F(MainWindow, TheGuardHandsMailAndPhoneToTheSystemRefusesTheRestAndLogsEach) {
  const std::string home = "quorin://localhost/index.html";
  auto at_home = [&] { return shell->app().page_url("main").value_or("") == home; };
  auto opened = [] {
    std::ifstream file(data_home / "opened");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  struct Case {
    std::string url;
    std::string line;
  };
  const Case cases[] = {
      {"mailto:someone@example.org", "[окно] главное окно не уходит на mailto://"},
      {"tel:+70000000000", "[окно] главное окно не уходит на tel://"},
      {"ftp://example.org/", "[окно] главное окно не уходит на ftp://example.org"},
      {"file:///etc/passwd", "[окно] главное окно не уходит на file://"},
      {"about:blank#x", "[окно] главное окно не уходит на about://"},
      {"about:srcdoc", "[окно] главное окно не уходит на about://"},
  };
  for (const auto& c : cases) {
    testing::LogCapture log;
    ASSERT_TRUE(shell->app().eval("main", "location.href = '" + c.url + "'"));
    EXPECT_TRUE(shell->spin_until([&] { return !log.lines().empty(); }, 20s)) << c.url;
    EXPECT_EQ(log.all(), c.line + "\n") << c.url;
    EXPECT_TRUE(shell->spin_until(at_home, 20s)) << c.url << " left the page";
    shell->spin_until([] { return false; }, 2s);  // the page settles before the next address
  }
  const std::string expected = "mailto:someone@example.org\ntel:+70000000000\n";
  EXPECT_TRUE(shell->spin_until([&] { return opened().size() >= expected.size(); }, 10s));
  EXPECT_EQ(opened(), expected);
}

}  // namespace
}  // namespace quorin
