// The Qt WebEngine shell with a real page: policy, commands, events, the overlay scheme and the
// single-instance hand-over. One application per process, so every test shares one shell.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/shell/qt/qt_shell.h"

extern char** environ;

namespace quorin::shell::qt {
namespace {

using namespace std::chrono_literals;
constexpr auto page_limit = 30s;

const std::string inline_script = R"js(
window.report = (step, extra) =>
  window.__QUORIN_INTERNALS__.invoke('report', Object.assign({ step }, extra || {}));
document.addEventListener('securitypolicyviolation', (e) => report('blocked', { directive: e.effectiveDirective }));
report('ran', { charset: document.characterSet, title: document.title });
const injected = document.createElement('script');
injected.textContent = "report('injected')";
document.head.appendChild(injected);
)js";

std::string sha256_source(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  unsigned char encoded[64] = {};
  EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(encoded)) + "'";
}

struct Observed {
  std::mutex mutex;
  std::vector<Json> reports;
  std::vector<std::string> callers;  // "label page_url" of each report
  std::vector<std::string> overlay_labels;
  std::vector<PageEvent> native_events;
  std::vector<SecondStart> second_starts;

  bool has(const std::string& step) {
    std::lock_guard lock(mutex);
    for (const auto& report : reports) {
      if (report.value("step", "") == step) return true;
    }
    return false;
  }
  Json get(const std::string& step) {
    std::lock_guard lock(mutex);
    for (const auto& report : reports) {
      if (report.value("step", "") == step) return report;
    }
    return nullptr;
  }
};

Observed& observed() {
  static Observed instance;
  return instance;
}

// Each run has its own identifier (so its own single-instance socket) and its own engine storage,
// so that runs beside each other never meet. The second start takes the identifier of its parent.
std::string run_identifier() {
  if (const char* inherited = std::getenv("QUORIN_SHELL_TEST_ID")) return inherited;
  static const std::string own = [] {
    std::string id = "org.quorin.shell-test-" + std::to_string(getpid());
    // Without a session bus, libdbus autolaunches one on the test display, and the toolkit's
    // accessibility bridge sometimes waits for it forever; a bus that is plainly absent fails fast.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorin-test-bus", 0);
    setenv("QUORIN_SHELL_TEST_ID", id.c_str(), 1);
    char folder[] = "/tmp/quorin-shell-test-XXXXXX";
    if (mkdtemp(folder)) {
      setenv("XDG_DATA_HOME", folder, 1);
      setenv("XDG_CACHE_HOME", folder, 1);
    }
    return id;
  }();
  return own;
}

ShellSpec test_spec() {
  ShellSpec spec;
  spec.identifier = run_identifier();
  spec.product_name = "Quorin test";
  spec.version = "1.0.0";
  spec.plugins = {{"single-instance", nullptr}};
  spec.engine_flags = {"--disable-renderer-backgrounding"};
  spec.access = [](const AccessRequest& request) {
    return request.window == "main" && request.local_page && request.command != "refused_cmd";
  };
  spec.invoke = [](Invocation& invocation) {
    if (invocation.command == "throws") throw std::runtime_error("boom");
    if (invocation.command != "report") return false;
    auto& seen = observed();
    {
      std::lock_guard lock(seen.mutex);
      seen.reports.push_back(std::get<Json>(invocation.body));
      seen.callers.push_back(invocation.window + " " + invocation.page_url.value_or("-"));
    }
    invocation.responder.resolve(true);
    return true;
  };
  const std::string policy = "default-src 'self'; script-src 'self' " + sha256_source(inline_script);
  spec.assets = [policy](const std::string& path) -> std::optional<AssetResponse> {
    if (path != "/" && path != "/index.html") return std::nullopt;
    std::string page = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Проверка</title><script>" +
                       inline_script + "</script></head><body></body></html>";
    return AssetResponse{Bytes(page.begin(), page.end()), "text/html", policy};
  };
  spec.schemes.emplace_back("quorin-overlay", [](const SchemeRequest& request) {
    {
      std::lock_guard lock(observed().mutex);
      observed().overlay_labels.push_back(request.window_label);
    }
    std::string page = "<html><body>overlay</body></html>";
    return SchemeResponse{200, "text/html", Bytes(page.begin(), page.end())};
  });
  spec.second_start = [](App&, const SecondStart& start) { observed().second_starts.push_back(start); };
  return spec;
}

char program_name[] = "test_shell_qt";
char* program_args[] = {program_name, nullptr};

std::unique_ptr<QtShell>& shell_slot() {
  static std::unique_ptr<QtShell> shell;
  return shell;
}

// The application must end while the process still runs, not among static destructors.
class ShellTeardown : public ::testing::Environment {
 public:
  void TearDown() override {
    shell_slot().reset();
    if (std::getenv("QUORIN_SHELL_CHILD")) return;  // the folder is the parent's
    if (const char* folder = std::getenv("XDG_DATA_HOME"); folder && std::string(folder).starts_with("/tmp/quorin-shell-test-")) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  }
};
[[maybe_unused]] const auto* teardown = ::testing::AddGlobalTestEnvironment(new ShellTeardown);

QtShell& shared_shell() {
  auto& shell = shell_slot();
  if (shell) return *shell;
  shell = [] {
    auto built = build_shell(test_spec(), 1, program_args);
    if (!built) throw std::runtime_error(built.error());
    auto started = (*built)->start([](App& app, RunEvent& event) {
      if (event.kind != RunEventKind::ready) return;
      WindowOptions options;
      options.label = "main";
      options.url = "index.html";
      options.title = "main";
      (void)app.create_window(options);
      app.listen("hello", [](const PageEvent& page_event) { observed().native_events.push_back(page_event); });
    });
    if (!started) throw std::runtime_error(started.error());
    return std::move(*built);
  }();
  return *shell;
}

bool wait_for(const std::string& step) {
  return shared_shell().spin_until([&] { return observed().has(step); }, page_limit);
}

void in_page(const std::string& script) { ASSERT_TRUE(shared_shell().app().eval("main", script)); }

TEST(QtShell, PageScriptRunsUnderItsPolicyAndInjectedScriptIsBlocked) {
  ASSERT_TRUE(wait_for("ran"));
  auto ran = observed().get("ran");
  EXPECT_EQ(ran["charset"], "UTF-8");
  EXPECT_EQ(ran["title"], "Проверка");
  ASSERT_TRUE(wait_for("blocked"));
  EXPECT_EQ(observed().get("blocked")["directive"], "script-src-elem");
  shared_shell().spin_until([] { return false; }, 300ms);
  EXPECT_FALSE(observed().has("injected"));
  std::lock_guard lock(observed().mutex);
  ASSERT_FALSE(observed().callers.empty());
  EXPECT_EQ(observed().callers[0], "main quorin://localhost/index.html");
}

TEST(QtShell, CommandsGetTheShellsAnswers) {
  ASSERT_TRUE(wait_for("ran"));
  in_page(R"js(
    const answer = (name, promise) => promise.then(
      (value) => report(name, { ok: true, value }), (value) => report(name, { ok: false, value }));
    answer('refused', __QUORIN_INTERNALS__.invoke('refused_cmd', {}));
    answer('unknown', __QUORIN_INTERNALS__.invoke('no_such_command'));
    answer('throws', __QUORIN_INTERNALS__.invoke('throws'));
    answer('version', __QUORIN__.core.invoke('plugin:app|version'));
  )js");
  for (const char* step : {"refused", "unknown", "throws", "version"}) ASSERT_TRUE(wait_for(step)) << step;
  EXPECT_EQ(observed().get("refused")["value"], "Command refused_cmd not allowed by ACL");
  EXPECT_EQ(observed().get("unknown")["value"], "Command no_such_command not found");
  EXPECT_EQ(observed().get("throws")["value"], "Command throws failed: boom");
  EXPECT_EQ(observed().get("version")["value"], "1.0.0");
  EXPECT_EQ(observed().get("version")["ok"], true);
}

TEST(QtShell, EventsTravelBothWays) {
  ASSERT_TRUE(wait_for("ran"));
  in_page(R"js(
    __QUORIN__.event.listen('ping', (e) => report('pong', { payload: e.payload, event: e.event }))
      .then(() => report('listening'));
    __QUORIN__.event.emit('hello', { a: 'б' });
  )js");
  ASSERT_TRUE(wait_for("listening"));
  ASSERT_TRUE(shared_shell().app().emit("ping", Json{{"n", 1}}));
  ASSERT_TRUE(wait_for("pong"));
  EXPECT_EQ(observed().get("pong")["payload"], (Json{{"n", 1}}));
  EXPECT_EQ(observed().get("pong")["event"], "ping");
  ASSERT_TRUE(shared_shell().spin_until([] { return !observed().native_events.empty(); }, page_limit));
  EXPECT_EQ(observed().native_events[0].payload, R"({"a":"б"})");
  EXPECT_EQ(observed().native_events[0].source, "main");
}

TEST(QtShell, CustomSchemeKnowsTheRequestingWindow) {
  auto& shell = shared_shell();
  ASSERT_TRUE(wait_for("ran"));
  WindowOptions options;
  options.label = "game-overlay";
  options.url = "quorin-overlay://localhost/overlay.html";
  ASSERT_TRUE(shell.app().create_window(options));
  ASSERT_TRUE(shell.spin_until(
      [] {
        std::lock_guard lock(observed().mutex);
        return !observed().overlay_labels.empty();
      },
      page_limit));
  {
    std::lock_guard lock(observed().mutex);
    EXPECT_EQ(observed().overlay_labels[0], "game-overlay");
  }
  ASSERT_TRUE(shell.app().destroy_window("game-overlay"));
  EXPECT_FALSE(shell.app().window_exists("game-overlay"));
}

TEST(QtShell, SecondStartHandsItsArgumentsOver) {
  auto& shell = shared_shell();
  ASSERT_TRUE(wait_for("ran"));
  std::string filter = "--gtest_filter=QtShellChild.SecondStartEndsAtOnce";
  std::vector<std::string> env_text{"QUORIN_SHELL_CHILD=1"};  // the rest, identifier included, is inherited
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  std::vector<char*> env;
  for (auto& entry : env_text) env.push_back(entry.data());
  env.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* argv[] = {self, filter.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, argv, env.data()), 0);
  bool handed = shell.spin_until([] { return !observed().second_starts.empty(); }, page_limit);
  int status = 0;
  for (int i = 0; i < 300 && waitpid(child, &status, WNOHANG) == 0; ++i) shell.spin_until([] { return false; }, 100ms);
  ASSERT_TRUE(handed);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(observed().second_starts[0].args.size(), 1u);
  EXPECT_EQ(observed().second_starts[0].args[0], "test_shell_qt");
  char folder[4096];
  ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
  EXPECT_EQ(observed().second_starts[0].cwd, folder);
}

TEST(QtShellChild, SecondStartEndsAtOnce) {
  if (!std::getenv("QUORIN_SHELL_CHILD")) GTEST_SKIP() << "runs as the second start of the hand-over test";
  auto built = build_shell(test_spec(), 1, program_args);
  ASSERT_TRUE(built);
  EXPECT_TRUE((*built)->is_second_instance());
  EXPECT_EQ((*built)->run({}), 0);
}

TEST(QtShell, EngineFlagsJoinTheEnvironment) {
  shared_shell();
  const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  ASSERT_NE(flags, nullptr);
  EXPECT_NE(std::string(flags).find("--disable-renderer-backgrounding"), std::string::npos);
}

TEST(QtShell, BadBodyIsRefusedAndTheShellKeepsServing) {
  ASSERT_TRUE(wait_for("ran"));
  // A second channel client takes the transport over, so this runs last in the page's life.
  in_page(R"js(
    new QWebChannel(qt.webChannelTransport, (channel) => {
      const object = channel.objects.quorin;
      object.reply.connect((id, ok, value) => {
        if (id === 'bad') object.invoke('after', 'report', JSON.stringify({ step: 'bad', ok, value: JSON.parse(value) }));
      });
      object.invoke('bad', 'report', '{not json');
    });
  )js");
  ASSERT_TRUE(wait_for("bad"));
  EXPECT_EQ(observed().get("bad")["ok"], false);
  EXPECT_EQ(observed().get("bad")["value"], "invalid command body: not JSON");
}

}  // namespace
}  // namespace quorin::shell::qt
