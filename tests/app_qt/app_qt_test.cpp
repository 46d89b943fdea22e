// The program's own start-up on the Qt shell: the main window opens on the embedded index page
// through the shell's scheme, the page's inline scripts run under its policy, an injected inline
// script does not, and bad calls get the shell's refusals while the program keeps running.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/log_capture.h"
#include "tests/support/qt_program.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;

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
    program = std::make_unique<testing::QtProgram>();
    auto failure = program->start(".app-test");
    ASSERT_FALSE(failure) << *failure;
    shell = program->shell.get();
  }

  static void TearDownTestSuite() {
    program.reset();
    std::filesystem::remove_all(data_home);
  }

  // Runs script in the main page that emits "probe" with a value; returns that value.
  static shell::Json ask(const std::string& script) {
    auto answer = program->ask(script, 20s);
    EXPECT_TRUE(answer) << script;
    return answer.value_or(nullptr);
  }

  static inline std::filesystem::path data_home;
  static inline std::unique_ptr<testing::QtProgram> program;
  static inline shell::qt::QtShell* shell = nullptr;
};

TEST_F(MainWindow, ServesTheEmbeddedIndexPageOnTheOwnScheme) {
  auto answer =
      ask("window.__QUORIN_INTERNALS__.emit('probe', {url: location.href, storage: String(window.quovalStorageState),"
          " policy: !!document.querySelector('head > meta[http-equiv=\"Content-Security-Policy\"]')})");
  EXPECT_EQ(answer["url"], "quorin://localhost/index.html");
  EXPECT_EQ(answer["storage"], "целое") << "the page's boot scripts ran under its policy";
  EXPECT_EQ(answer["policy"], true);
}

// The engine refuses `fetch` on the program's scheme: the page reads its sound files by request.
TEST_F(MainWindow, ThePageReadsItsOwnSoundFilesOnTheScheme) {
  auto answer = ask(
      "(() => { const r = new XMLHttpRequest(); r.open('GET', '/sfx/muteOn.wav?v=3'); r.responseType = 'arraybuffer';"
      " r.onload = () => window.__QUORIN_INTERNALS__.emit('probe',"
      " r.response ? String.fromCharCode(...new Uint8Array(r.response, 0, 4)) : 'empty');"
      " r.onerror = () => window.__QUORIN_INTERNALS__.emit('probe', 'error'); r.send(); })()");
  EXPECT_EQ(answer, "RIFF");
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
  EXPECT_EQ(refusal("'overlay_push', {}")["error"], "invalid-overlay-snapshot");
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
