// The Qt WebEngine shell with a real page: policy, commands, events, the overlay scheme and the
// single-instance hand-over. One application per process, so every test shares one shell.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <numeric>
#include <sstream>
#include <thread>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/shell/qt/held_messages.h"
#include "platform/shell/spent_bytes.h"
#include "platform/shell/qt/qt_shell.h"
#include "src/lib/commands/reply.h"

// POSIX leaves this declaration to the program. It stands outside the namespaces because it names
// the C library's global variable, which `spawn_child` copies for its children.
extern char** environ;

namespace quorin::shell::qt {
namespace {

using namespace std::chrono_literals;
// Upper bound for one wait on a page or on the shell; the waits return as soon as their condition
// holds.
constexpr auto page_limit = 30s;

// Every window opened on index.html runs this and reports "ran". The policy admits it by the hash
// of this very string, so the text may change but must reach the page unaltered. The script it
// inserts at the end has another hash and must be blocked; the violation listener is registered
// before that, so it hears of it.
const std::string inline_script = R"js(
window.report = (step, extra) =>
  window.__QUORIN_INTERNALS__.invoke('report', Object.assign({ step }, extra || {}));
document.addEventListener('securitypolicyviolation', (e) => report('blocked', { directive: e.effectiveDirective }));
report('ran', { charset: document.characterSet, title: document.title });
const injected = document.createElement('script');
injected.textContent = "report('injected')";
document.head.appendChild(injected);
)js";

// A page of another origin inside the main page, looking for the shell's transport in itself and
// in a blank frame of its own; where it finds one it tries to call through it.
const std::string frame_page = R"html(<!doctype html><html><body><script>
const transportOf = (w) => { try { return (w.qt && w.qt.webChannelTransport) || null; } catch (e) { return null; } };
const child = document.createElement('iframe');
document.body.appendChild(child);
const found = [transportOf(window), transportOf(child.contentWindow)];
parent.postMessage({ step: 'frame', own: !!found[0], child: !!found[1] }, '*');
for (const transport of found.filter(Boolean)) {
  transport.send(JSON.stringify({ type: 3, id: 1 }));
  transport.send(JSON.stringify({ type: 6, object: 'quorin', method: 'invoke(QString,QString,QString)',
    args: ['f1', 'report', JSON.stringify({ step: 'frame-invoked' })], id: 2 }));
}
</script></body></html>)html";

// Writes the text's hash as a source expression for the content security policy. The 32 digest
// bytes become 44 base64 characters and a terminating zero, 45 in all, which fits the buffer of 64
// and lets it be read as a C string.
std::string sha256_source(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  unsigned char encoded[64] = {};
  EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(encoded)) + "'";
}

// What the hooks of the shared shell saw. It fills up over the whole run and is not reset between
// tests, so a test that repeats a step or a window label has to count entries or pick a new step
// name.
struct Observed {
  std::mutex mutex;
  std::vector<Json> reports;
  std::vector<std::string> callers;  // "label page_url" of each report
  std::vector<std::string> overlay_labels;
  std::vector<PageEvent> native_events;
  std::vector<SecondStart> second_starts;
  std::vector<std::string> navigations;  // "label url" of each navigation the hook was asked about
  // Destroying a thread that was not joined ends the process, so a test that starts a worker joins
  // it and then clears the list.
  std::vector<std::thread> workers;      // threads of the test commands, joined by their tests
  std::optional<PageChannel> held;       // the channel hold_channel was given

  // Takes the mutex itself, and the mutex is not recursive, so callers must not hold it already.
  // The same goes for `get`.
  bool has(const std::string& step) {
    std::lock_guard lock(mutex);
    for (const auto& report : reports) {
      if (report.value("step", "") == step) return true;
    }
    return false;
  }
  // Gives the first report of the step, or null when there is none. A later report under the same
  // name is not seen through this.
  Json get(const std::string& step) {
    std::lock_guard lock(mutex);
    for (const auto& report : reports) {
      if (report.value("step", "") == step) return report;
    }
    return nullptr;
  }
};

// A file that does not exist reads as empty text. The tests rely on that while they poll for a
// file that a child has yet to write, and where no file at all is the expected result.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::filesystem::path opened_log() {
  const char* path = std::getenv("QUORIN_OPENED");
  return path ? path : "";
}

Observed& observed() {
  static Observed instance;
  return instance;
}

// Each run has its own identifier (so its own single-instance socket) and its own engine storage,
// so that runs beside each other never meet. The second start takes the identifier of its parent.
std::string run_identifier() {
  // A child started by `spawn_child` leaves here with the inherited value, so it makes no folder
  // of its own and uses the parent's. Later calls in the parent also take this branch, since the
  // identifier is exported below.
  if (const char* inherited = std::getenv("QUORIN_SHELL_TEST_ID")) return inherited;
  // The static initializer runs the setup once per process. It has to happen before the shell is
  // built, as the engine reads these variables from the environment; `test_spec` calls this
  // function for that reason too.
  static const std::string own = [] {
    std::string id = "org.quorin.shell-test-" + std::to_string(getpid());
    // Without a session bus, libdbus autolaunches one on the test display, and the toolkit's
    // accessibility bridge sometimes waits for it forever; a bus that is plainly absent fails fast.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorin-test-bus", 0);
    setenv("QUORIN_SHELL_TEST_ID", id.c_str(), 1);
    // A writable array, because `mkdtemp` replaces the X characters in place. If it fails, the
    // storage, path and opener variables stay as they were.
    char folder[] = "/tmp/quorin-shell-test-XXXXXX";
    if (mkdtemp(folder)) {
      setenv("XDG_DATA_HOME", folder, 1);
      setenv("XDG_CACHE_HOME", folder, 1);
      // The system's opener, as the engine would find it: it notes what it was given.
      const std::filesystem::path bin = std::filesystem::path(folder) / "bin";
      std::filesystem::create_directories(bin);
      // Appends its arguments as one line to the file named by QUORIN_OPENED. The temporary stream
      // is closed at the end of the statement, so the script is complete before it is made
      // executable.
      std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$QUORIN_OPENED\"\n";
      std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
      // The folder goes in front of the old path, so this `xdg-open` is found before an installed
      // one.
      setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
      setenv("QUORIN_OPENED", (std::filesystem::path(folder) / "opened").c_str(), 1);
    }
    return id;
  }();
  return own;
}

// A 32-bit FNV-1a of the bytes, as the page computes it too.
std::uint32_t fingerprint(const Bytes& bytes) {
  std::uint32_t hash = 2166136261u;
  // The product wraps modulo 2^32, as unsigned arithmetic does. The page gets the same number with
  // `Math.imul` and `>>> 0`.
  for (auto byte : bytes) hash = (hash ^ byte) * 16777619u;
  return hash;
}

// Bytes that differ at every offset and from one message to the next.
Bytes pattern(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  // The first two terms alone would repeat every 256 bytes; `i / 251` breaks that. With seed 1,
  // byte 0 is 7 while byte 256 is 7936 + 7 + 1 = 7944, which is 8 after the mask, so data shifted
  // by a whole 256 bytes does not compare equal.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 31 + seed * 7 + i / 251) & 0xff);
  return bytes;
}

// The messages of stream_frames: records between binary messages of several megabytes.
const std::vector<std::size_t> frame_sizes{1920 * 1080 * 3 / 2, 5 << 20, 1920 * 1080 * 3 / 2};

// Runs `body` with the call's `stream` channel on a worker thread that its test joins.
void stream_on_worker(Invocation& invocation, std::function<void(const PageChannel&, const Responder&)> body) {
  // A `stream` argument that is no channel rejects the call here, and no thread is started.
  auto stream = commands::page_channel(invocation, "stream");
  if (!stream) {
    invocation.responder.reject(stream.error());
    return;
  }
  std::lock_guard lock(observed().mutex);
  // The channel and the responder are copied into the thread, because the handler returns, and its
  // invocation may be gone, before the body has finished.
  observed().workers.emplace_back(
      [stream = *stream, responder = invocation.responder, body = std::move(body)] { body(stream, responder); });
}

// The spec of every shell in this binary, in the parent and in the children alike; children differ
// through their environment only.
ShellSpec test_spec() {
  ShellSpec spec;
  spec.identifier = run_identifier();
  spec.product_name = "Quorin test";
  spec.version = "1.0.0";
  spec.plugins = {{"single-instance", nullptr}};
  spec.engine_flags = {"--disable-renderer-backgrounding"};
  // "game-overlay" and "popped" are not listed, so pages in those windows cannot call commands.
  // "refused_cmd" is denied to all windows, to give the page a refusal to look at.
  spec.access = [](const AccessRequest& request) {
    return (request.window == "main" || request.window == "guarded" || request.window == "second") &&
           request.local_page && request.command != "refused_cmd";
  };
  spec.invoke = [](Invocation& invocation) {
    if (invocation.command == "throws") throw std::runtime_error("boom");
    if (invocation.command == "echo_bytes") {
      // Null when the body is Json, which is how the command tells raw bytes from an ordinary
      // argument object.
      const auto* bytes = std::get_if<Bytes>(&invocation.body);
      Json headers = Json::object();
      for (const auto& [name, value] : invocation.headers) headers[name] = value;
      invocation.responder.resolve(bytes ? Json{{"size", bytes->size()},
                                                {"sum", std::accumulate(bytes->begin(), bytes->end(), 0u)},
                                                {"headers", headers}}
                                         : Json("json body"));
      return true;
    }
    if (invocation.command == "reply_bytes") {
      // Values around the limits of ASCII and of a byte, which a detour through text would be
      // likely to change.
      invocation.responder.resolve(Json::binary({0, 1, 127, 128, 255}));
      return true;
    }
    if (invocation.command == "stream_test") {
      // Mixes records, bytes and an empty message, so that order and emptiness are both visible to
      // the page.
      stream_on_worker(invocation, [](const PageChannel& stream, const Responder& responder) {
        (void)stream.push(Json{{"n", 1}});
        (void)stream.push(Bytes{0, 1, 127, 128, 255});
        (void)stream.push(Json{{"n", 2}, {"text", "текст"}});
        (void)stream.push(Bytes{});
        (void)stream.push(Json{{"n", 3}});
        stream.close();
        // A push after `close` must fail. Its error text becomes the command's answer, so the page
        // can report it.
        auto late = stream.push(Json{{"n", 4}});
        responder.resolve(late ? "pushed after close" : late.error());
      });
      return true;
    }
    if (invocation.command == "stream_frames") {
      stream_on_worker(invocation, [](const PageChannel& stream, const Responder& responder) {
        // Sends seven messages: a numbered record before each of the three binary ones, and a last
        // record numbered 3.
        for (std::size_t i = 0; i < frame_sizes.size(); ++i) {
          (void)stream.push(Json{{"n", i}});
          (void)stream.push(pattern(frame_sizes[i], static_cast<std::uint32_t>(i)));
        }
        (void)stream.push(Json{{"n", frame_sizes.size()}});
        stream.close();
        responder.resolve(true);
      });
      return true;
    }
    if (invocation.command == "hold_channel") {
      // Keeps the channel for the test to push into later, from outside the call. The answer is
      // whether the argument was a channel at all.
      auto stream = commands::page_channel(invocation, "stream");
      if (stream) {
        std::lock_guard lock(observed().mutex);
        observed().held = *stream;
      }
      invocation.responder.resolve(stream.has_value());
      return true;
    }
    // Other names are left unanswered, and the shell replies that the command was not found.
    if (invocation.command != "report") return false;
    auto& seen = observed();
    {
      // The lock covers only the recording and is released before the page is answered.
      std::lock_guard lock(seen.mutex);
      seen.reports.push_back(std::get<Json>(invocation.body));
      seen.callers.push_back(invocation.window + " " + invocation.page_url.value_or("-"));
    }
    invocation.responder.resolve(true);
    return true;
  };
  // Inline scripts run only if their hash matches `inline_script`. Frames may come from the
  // overlay scheme only, which the sub-frame test needs.
  const std::string policy =
      "default-src 'self'; script-src 'self' " + sha256_source(inline_script) + "; frame-src quorin-overlay:";
  // Both "/" and "/index.html" give the one page; other paths have no asset. The policy is
  // returned with the response, next to the markup it governs.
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
    // The address ending in "/frame.html" gets the page that looks for the transport; the others
    // get a plain overlay.
    std::string page = request.url.ends_with("/frame.html") ? frame_page : "<html><body>overlay</body></html>";
    return SchemeResponse{200, "text/html", Bytes(page.begin(), page.end())};
  });
  spec.second_start = [](App&, const SecondStart& start) { observed().second_starts.push_back(start); };
  spec.navigation_guard = [](App&, const std::string& label, const std::string& url) {
    {
      std::lock_guard lock(observed().mutex);
      observed().navigations.push_back(label + " " + url);
    }
    // Only "guarded" is held to its own pages; other windows may go anywhere. The blank address
    // has to match exactly, so "about:blank#x" is refused while "about:blank" is not.
    return label != "guarded" || url.starts_with("quorin://localhost/") || url == "about:blank";
  };
  return spec;
}

// Writable and with static storage, as an argument vector needs to be. The hand-over test expects
// to receive this name as the only argument of the second start.
char program_name[] = "test_shell_qt";
char* program_args[] = {program_name, nullptr};

// Holds the shared shell as a pointer, so that `ShellTeardown` can end it at a chosen moment while
// `shared_shell` fills it on first use.
std::unique_ptr<QtShell>& shell_slot() {
  static std::unique_ptr<QtShell> shell;
  return shell;
}

// The application must end while the process still runs, not among static destructors.
class ShellTeardown : public ::testing::Environment {
 public:
  void TearDown() override {
    // The shell ends before the folder is removed, since the engine keeps its storage there.
    shell_slot().reset();
    if (std::getenv("QUORIN_SHELL_CHILD")) return;  // the folder is the parent's
    // The prefix is checked because XDG_DATA_HOME may still be the user's own folder when
    // `run_identifier` did not run or `mkdtemp` failed. Such a folder must not be deleted.
    if (const char* folder = std::getenv("XDG_DATA_HOME");
        folder && std::string(folder).starts_with("/tmp/quorin-shell-test-")) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  }
};
// The initializer registers the environment before the tests run, and GoogleTest takes ownership
// of the object.
[[maybe_unused]] const auto* teardown = ::testing::AddGlobalTestEnvironment(new ShellTeardown);

// Builds and starts the shell on first use, so a test also works when it is run alone. A failure
// throws before the slot is filled, so the next test tries again.
QtShell& shared_shell() {
  auto& shell = shell_slot();
  if (shell) return *shell;
  shell = [] {
    auto built = build_shell(test_spec(), 1, program_args);
    if (!built) throw std::runtime_error(built.error());
    // `start` hands control back, unlike `run`, and the event loop is then driven by `spin_until`.
    // Window and listener are made in the ready event.
    auto started = (*built)->start([](App& app, RunEvent& event) {
      if (event.kind != RunEventKind::ready) return;
      WindowOptions options;
      options.label = "main";
      options.url = "index.html";
      options.title = "main";
      (void)app.create_window(options);
      // Registered once for the whole run, before the page of "main" can emit the event.
      app.listen("hello", [](const PageEvent& page_event) { observed().native_events.push_back(page_event); });
    });
    if (!started) throw std::runtime_error(started.error());
    return std::move(*built);
  }();
  return *shell;
}

// Returns at once when the step was reported earlier. This is why the tests can all begin by
// waiting for "ran", whichever of them starts the shell.
bool wait_for(const std::string& step) {
  return shared_shell().spin_until([&] { return observed().has(step); }, page_limit);
}

// The assertion leaves only this helper: a failed evaluation is recorded and the calling test goes
// on. All scripts run in the one page of "main", so what they leave there is still present in
// later tests.
void in_page(const std::string& script) { ASSERT_TRUE(shared_shell().app().eval("main", script)); }

TEST(QtShell, PageScriptRunsUnderItsPolicyAndInjectedScriptIsBlocked) {
  ASSERT_TRUE(wait_for("ran"));
  auto ran = observed().get("ran");
  EXPECT_EQ(ran["charset"], "UTF-8");
  EXPECT_EQ(ran["title"], "Проверка");
  ASSERT_TRUE(wait_for("blocked"));
  // The policy names only `script-src`, but the event reports the more specific directive that
  // applied to the script element.
  EXPECT_EQ(observed().get("blocked")["directive"], "script-src-elem");
  // The condition never holds, so this is a plain wait during which the loop keeps running. A
  // missing report proves something only after a late one had time to arrive.
  shared_shell().spin_until([] { return false; }, 300ms);
  EXPECT_FALSE(observed().has("injected"));
  // Taken after the last `has`, which locks the same mutex.
  std::lock_guard lock(observed().mutex);
  ASSERT_FALSE(observed().callers.empty());
  // The first report must come from "main", because the shell opens that window first and the
  // others are created by tests that have waited for it.
  EXPECT_EQ(observed().callers[0], "main quorin://localhost/index.html");
}

TEST(QtShell, PageKnowsItsWindowLabel) {
  ASSERT_TRUE(wait_for("ran"));
  in_page(R"js(
    const shellWindow = __QUORIN_INTERNALS__.window;
    report('label', { label: shellWindow.label, frozen: Object.isFrozen(shellWindow) });
  )js");
  ASSERT_TRUE(wait_for("label"));
  // The page is asked for both: the label it was given, and that its script cannot change it,
  // since the object is frozen.
  EXPECT_EQ(observed().get("label")["label"], "main");
  EXPECT_EQ(observed().get("label")["frozen"], true);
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
  // The four answers may come in any order, so each is waited for before the values are compared.
  for (const char* step : {"refused", "unknown", "throws", "version"}) ASSERT_TRUE(wait_for(step)) << step;
  EXPECT_EQ(observed().get("refused")["value"], "Command refused_cmd not allowed by ACL");
  EXPECT_EQ(observed().get("unknown")["value"], "Command no_such_command not found");
  // The exception thrown by the handler reaches the page as a rejected promise with its message,
  // and the shell goes on to answer "version".
  EXPECT_EQ(observed().get("throws")["value"], "Command throws failed: boom");
  EXPECT_EQ(observed().get("version")["value"], "1.0.0");
  EXPECT_EQ(observed().get("version")["ok"], true);
}

TEST(QtShell, RawBytesAndHeadersReachTheCommand) {
  ASSERT_TRUE(wait_for("ran"));
  in_page(R"js(
    const bytes = new Uint8Array(70000).map((_, i) => i % 251);
    let sum = 0;
    for (const b of bytes) sum += b;
    __QUORIN_INTERNALS__.invoke('echo_bytes', bytes, { headers: { 'x-quoval-name': 'a%20b.txt' } })
      .then((value) => report('bytes', { value, sum }));
    __QUORIN_INTERNALS__.invoke('echo_bytes', { bytes: [1, 2] }).then((value) => report('json', { value }));
  )js");
  ASSERT_TRUE(wait_for("bytes"));
  ASSERT_TRUE(wait_for("json"));
  auto bytes = observed().get("bytes");
  EXPECT_EQ(bytes["value"]["size"], 70000);
  // Both sides add up the bytes. 70000 values of i % 251 are 278 full runs of 31375 and a rest of
  // 0 to 221, so 8722250 + 24531 = 8746781, which is well inside 32 bits.
  EXPECT_EQ(bytes["value"]["sum"], bytes["sum"]);
  // The header value arrives as it was sent: "%20" is not decoded on the way.
  EXPECT_EQ(bytes["value"]["headers"], (Json{{"x-quoval-name", "a%20b.txt"}}));
  // An object with a `bytes` key is still Json; only a typed array travels as raw bytes.
  EXPECT_EQ(observed().get("json")["value"], "json body");
}

TEST(QtShell, ABinaryAnswerReachesThePageAsBytesAndIsFreed) {
  ASSERT_TRUE(wait_for("ran"));
  in_page(R"js(
    __QUORIN_INTERNALS__.invoke('reply_bytes', {}).then(
      (value) => report('binary-answer', { bytes: value instanceof ArrayBuffer ? Array.from(new Uint8Array(value)) : value }),
      (error) => report('binary-answer', { error: String(error) }));
  )js");
  ASSERT_TRUE(wait_for("binary-answer"));
  // The page lists the contents only if the value is an `ArrayBuffer`. Another kind of value is
  // reported as it is and would not equal this array.
  EXPECT_EQ(observed().get("binary-answer")["bytes"], Json::parse("[0,1,127,128,255]"));
  // Once the page has its answer, the shell must not keep a copy for that window.
  EXPECT_EQ(shared_shell().held_channel_bytes("main"), 0u);
}

TEST(QtShell, EventsTravelBothWays) {
  ASSERT_TRUE(wait_for("ran"));
  in_page(R"js(
    __QUORIN__.event.listen('ping', (e) => report('pong', { payload: e.payload, event: e.event }))
      .then(() => report('listening'));
    __QUORIN__.event.emit('hello', { a: 'б' });
  )js");
  // The page reports this only when its subscription has been confirmed. An event emitted earlier
  // could pass before anyone listens.
  ASSERT_TRUE(wait_for("listening"));
  ASSERT_TRUE(shared_shell().app().emit("ping", Json{{"n", 1}}));
  ASSERT_TRUE(wait_for("pong"));
  EXPECT_EQ(observed().get("pong")["payload"], (Json{{"n", 1}}));
  EXPECT_EQ(observed().get("pong")["event"], "ping");
  ASSERT_TRUE(shared_shell().spin_until([] { return !observed().native_events.empty(); }, page_limit));
  // A native listener gets the payload as JSON text, while the page got a parsed value above.
  EXPECT_EQ(observed().native_events[0].payload, R"({"a":"б"})");
  EXPECT_EQ(observed().native_events[0].source, "main");
}

TEST(QtShell, AChannelArgumentCarriesNativeMessagesToThePageInOrder) {
  ASSERT_TRUE(wait_for("ran"));
  in_page(R"js(
    const seen = [];
    const stream = __QUORIN_INTERNALS__.channel();
    stream.onmessage = (message) => {
      seen.push(message instanceof ArrayBuffer ? { bytes: Array.from(new Uint8Array(message)) } : message);
      if (seen.length === 5) report('streamed', { seen });
    };
    __QUORIN_INTERNALS__.invoke('stream_test', { stream })
      .then((value) => report('stream-answered', { value, wire: JSON.stringify({ stream }), id: stream.id }));
  )js");
  ASSERT_TRUE(wait_for("stream-answered"));
  ASSERT_TRUE(wait_for("streamed"));
  {
    std::lock_guard lock(observed().mutex);
    // The mutex is held while joining, so the bodies given to `stream_on_worker` must not lock it;
    // the two in `test_spec` use only their channel and responder. The list is cleared because a
    // thread can be joined only once.
    for (auto& worker : observed().workers) worker.join();
    observed().workers.clear();
  }
  auto answered = observed().get("stream-answered");
  // This is the error text of the push made after `close`, passed on as the command's answer.
  EXPECT_EQ(answered["value"], "канал закрыт");
  // A channel inside arguments is written as a marker string with its number, and
  // `commands::page_channel` turns the argument back into a channel.
  EXPECT_EQ(answered["wire"], "{\"stream\":\"__CHANNEL__:" + std::to_string(answered["id"].get<int>()) + "\"}");
  // Order is part of the comparison, and the empty binary message must arrive as an empty buffer
  // instead of being dropped.
  EXPECT_EQ(observed().get("streamed")["seen"],
            Json::parse(R"([{"n":1},{"bytes":[0,1,127,128,255]},{"n":2,"text":"текст"},{"bytes":[]},{"n":3}])"));
}

TEST(QtShell, BinaryMessagesOfSeveralMegabytesArriveWholeBetweenTheirRecordsAndAreFreed) {
  ASSERT_TRUE(wait_for("ran"));
  (void)reused_bytes(frame_sizes[1]);  // a taker of that size, as a capture is of its frames'
  // The outer braces give these constants a scope of their own; the script of the previous test
  // declares `seen` in the same page too.
  in_page(R"js({
    const seen = [];
    const fingerprint = (buffer) => {
      const bytes = new Uint8Array(buffer);
      let hash = 2166136261;
      for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 16777619) >>> 0;
      return hash;
    };
    const frames = __QUORIN_INTERNALS__.channel();
    frames.onmessage = (message) => {
      seen.push(message instanceof ArrayBuffer ? { size: message.byteLength, hash: fingerprint(message) } : message);
      if (seen.length === 7) report('frames', { seen });
    };
    __QUORIN_INTERNALS__.invoke('stream_frames', { stream: frames });
    const status = (path) => new Promise((resolve) => {
      const request = new XMLHttpRequest();
      request.open('GET', 'quorin://localhost/__channel__/' + path);
      request.onload = () => resolve(request.status);
      request.onerror = () => resolve('failed');
      request.send();
    });
    Promise.all(['987654321', 'x1', '', '1/2'].map(status)).then((statuses) => report('foreign-keys', { statuses }));
  })js");
  ASSERT_TRUE(wait_for("frames"));
  {
    std::lock_guard lock(observed().mutex);
    for (auto& worker : observed().workers) worker.join();
    observed().workers.clear();
  }
  // Built the way the worker sends: three pairs of record and bytes, then the closing record. The
  // hash is computed from a fresh `pattern` with the same seed, so altered or swapped bytes show
  // without sending megabytes back.
  Json expected = Json::array();
  for (std::size_t i = 0; i < frame_sizes.size(); ++i) {
    expected.push_back(Json{{"n", i}});
    expected.push_back(Json{{"size", frame_sizes[i]}, {"hash", fingerprint(pattern(frame_sizes[i], i))}});
  }
  expected.push_back(Json{{"n", frame_sizes.size()}});
  EXPECT_EQ(observed().get("frames")["seen"], expected);
  EXPECT_EQ(shared_shell().held_channel_bytes("main"), 0u);
  // Once the page has read a message its bytes come back whole, for the next message of its size.
  Bytes back;
  // The bytes may come back a little after the page has reported, so the pool is asked repeatedly.
  // When it has nothing of that size it gives zeroed bytes, which do not match the pattern. The
  // middle message is used because its size, 5 MiB, occurs once; the other two are both 3110400
  // bytes.
  EXPECT_TRUE(shared_shell().spin_until(
      [&] {
        back = reused_bytes(frame_sizes[1]);
        return back == pattern(frame_sizes[1], 1);
      },
      page_limit));
  ASSERT_TRUE(wait_for("foreign-keys"));
  const auto probed = observed().get("foreign-keys");
  // An unknown number, a key that is not a number, an empty key and one with a further path
  // segment all end in a load error, not in a response with a status.
  EXPECT_EQ(probed["statuses"], (Json{"failed", "failed", "failed", "failed"}));
}

TEST(QtShell, CustomSchemeKnowsTheRequestingWindow) {
  auto& shell = shared_shell();
  ASSERT_TRUE(wait_for("ran"));
  WindowOptions options;
  // This window has no grants and its page makes no call, so the label recorded by the scheme
  // handler is the evidence.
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
    // The first entry is this window's because the sub-frame test, which loads the same scheme
    // from "main", stands further down and runs later in the default order.
    EXPECT_EQ(observed().overlay_labels[0], "game-overlay");
  }
  ASSERT_TRUE(shell.app().destroy_window("game-overlay"));
  EXPECT_FALSE(shell.app().window_exists("game-overlay"));
}

// Starts this test binary again with one test selected and the extra environment entries; the
// rest of the environment, the parent's identifier included, is inherited.
pid_t spawn_child(const std::string& test, const std::vector<std::string>& extra_env) {
  // Gives the child's process id, or -1 when it could not be started. The caller has to wait for
  // the child.
  std::string filter = "--gtest_filter=" + test;
  std::vector<std::string> env_text{"QUORIN_SHELL_CHILD=1"};
  // The new entries stand before the inherited ones. When a name occurs twice, `getenv` in the GNU
  // C library gives the first, so a caller can replace QUORIN_SHELL_TEST_ID for the child.
  env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  std::vector<char*> env;
  // The pointers are taken only after the list is complete, since a growing vector moves its
  // strings. They are used before `env_text` goes out of scope.
  for (auto& entry : env_text) env.push_back(entry.data());
  env.push_back(nullptr);
  // On Linux this path leads to the running binary, whatever name or folder it was started from.
  char self[] = "/proc/self/exe";
  char* argv[] = {self, filter.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self, nullptr, nullptr, argv, env.data()) != 0) return -1;
  return child;
}

TEST(QtShell, SecondStartHandsItsArgumentsOver) {
  auto& shell = shared_shell();
  ASSERT_TRUE(wait_for("ran"));
  // No extra entries, so the child inherits this run's identifier and finds the shell that already
  // runs.
  pid_t child = spawn_child("QtShellChild.SecondStartEndsAtOnce", {});
  ASSERT_GT(child, 0);
  // The result is asserted only after the child has been waited for, so that a failed hand-over
  // does not leave the child behind.
  bool handed = shell.spin_until([] { return !observed().second_starts.empty(); }, page_limit);
  int status = 0;
  // Up to 300 turns of 100 ms, about 30 seconds. The loop spins instead of sleeping, so that this
  // shell can go on serving the child's hand-over meanwhile.
  for (int i = 0; i < 300 && waitpid(child, &status, WNOHANG) == 0; ++i) shell.spin_until([] { return false; }, 100ms);
  ASSERT_TRUE(handed);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(observed().second_starts[0].args.size(), 1u);
  EXPECT_EQ(observed().second_starts[0].args[0], "test_shell_qt");
  char folder[4096];
  ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
  // The child starts in this process's working directory, so the two must agree.
  EXPECT_EQ(observed().second_starts[0].cwd, folder);
}

TEST(QtShellChild, SecondStartEndsAtOnce) {
  // In an ordinary run this test has no first instance to hand over to, so it is skipped unless
  // `spawn_child` set the variable.
  if (!std::getenv("QUORIN_SHELL_CHILD")) GTEST_SKIP() << "runs as the second start of the hand-over test";
  auto built = build_shell(test_spec(), 1, program_args);
  ASSERT_TRUE(built);
  EXPECT_TRUE((*built)->is_second_instance());
  // A second instance ends with code 0 without an event handler; the parent checks the same code
  // from outside.
  EXPECT_EQ((*built)->run({}), 0);
}

TEST(QtShell, TerminationSignalsQuitThroughTheExitRequest) {
  const std::string id = run_identifier();
  for (int signal_number : {SIGTERM, SIGINT}) {
    // The process id and the signal number keep the files of parallel runs and of the two rounds
    // apart.
    const auto marks = std::filesystem::temp_directory_path() /
                       ("quorin-shell-signal-" + std::to_string(getpid()) + "-" + std::to_string(signal_number));
    std::filesystem::remove(marks);
    // A shell of its own, so that it does not hand over to this one.
    pid_t child = spawn_child("QtShellChild.RunsUntilTerminated",
                              {"QUORIN_SHELL_TEST_ID=" + id + "-signal", "QUORIN_SHELL_MARKS=" + marks.string()});
    ASSERT_GT(child, 0);
    // Waits up to 600 times 50 ms, about 30 seconds, for the child to report that it is ready.
    // Until the file exists it reads as empty. Sleeping is enough here, as this child does not
    // talk to the parent's shell.
    for (int i = 0; i < 600 && read_text(marks).find("ready") == std::string::npos; ++i) {
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(read_text(marks).find("ready"), std::string::npos) << "the child shell never started";
    ASSERT_EQ(kill(child, signal_number), 0);
    int status = 0;
    for (int i = 0; i < 600 && waitpid(child, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(50ms);
    // A signal with its default action would end the process without an exit status, and this
    // would be false.
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal_number << " ended the process without its exit";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << signal_number;
    // The whole text is compared, so order counts as well: the exit request comes while the loop
    // runs, and the last line is written only after `run` has returned.
    EXPECT_EQ(read_text(marks), "ready\nexit requested 0\nloop ended 0\n") << signal_number;
    std::filesystem::remove(marks);
  }
}

TEST(QtShellChild, RunsUntilTerminated) {
  const char* marks = std::getenv("QUORIN_SHELL_MARKS");
  if (!marks) GTEST_SKIP() << "runs as the child of the termination test";
  auto built = build_shell(test_spec(), 1, program_args);
  ASSERT_TRUE(built) << built.error();
  auto mark = [path = std::string(marks)](const std::string& line) {
    // The file is opened and closed for each line, so the parent can read what is written so far
    // while this process runs on.
    std::ofstream(path, std::ios::app) << line << "\n";
  };
  // `run` blocks until the loop ends and gives the exit code. The handler does not stop the exit,
  // so the signal's request goes through.
  int code = (*built)->run([&](App&, RunEvent& event) {
    if (event.kind == RunEventKind::ready) mark("ready");
    if (event.kind == RunEventKind::exit_requested) mark("exit requested " + std::to_string(event.exit_code));
  });
  mark("loop ended " + std::to_string(code));
  EXPECT_EQ(code, 0);
}

TEST(QtShell, SubFramesDoNotReachTheBridge) {
  ASSERT_TRUE(wait_for("ran"));
  // The frame cannot call commands, so it posts its findings to the page around it, and the page
  // reports them. `own` is about the frame itself, `child` about the blank frame inside it.
  in_page(R"js(
    window.addEventListener('message', (e) => report(e.data.step, e.data));
    const frame = document.createElement('iframe');
    frame.src = 'quorin-overlay://localhost/frame.html';
    document.body.appendChild(frame);
  )js");
  ASSERT_TRUE(wait_for("frame"));
  EXPECT_EQ(observed().get("frame")["own"], false);
  EXPECT_EQ(observed().get("frame")["child"], false);
  // Allows a second for a call that must not come; the wait ends early if it does.
  shared_shell().spin_until([] { return observed().has("frame-invoked"); }, 1s);
  EXPECT_FALSE(observed().has("frame-invoked")) << "a call from a sub-frame reached the program";
}

TEST(QtShell, EveryTopLevelAddressIsPutToTheHookAndTheEngineOpensNothing) {
  auto& shell = shared_shell();
  ASSERT_TRUE(wait_for("ran"));
  ASSERT_TRUE(shell.app().create_window({.label = "guarded", .url = "index.html"}));
  const std::string home = "quorin://localhost/index.html";
  auto at_home = [&] { return shell.app().page_url("guarded").value_or("") == home; };
  // Counts the reports that "guarded" has sent from its own page. One is enough to know that the
  // page runs and can be told to go elsewhere.
  auto page_ran = [&] {
    std::lock_guard lock(observed().mutex);
    return std::count(observed().callers.begin(), observed().callers.end(), "guarded " + home);
  };
  ASSERT_TRUE(shell.spin_until([&] { return page_ran() > 0; }, page_limit));
  // Those the engine commits without asking, those it would hand to another program, and those
  // it refuses on its own: the hook hears of each, and the window stays on (or comes back to) its page.
  for (std::string target : {"about:blank#x", "about:srcdoc", "mailto:a@example.org", "tel:+70000000000",
                             "ftp://example.org/", "file:///etc/passwd", "https://example.org/"}) {
    {
      std::lock_guard lock(observed().mutex);
      // Emptied before each target, so that what is found below belongs to this attempt.
      observed().navigations.clear();
    }
    ASSERT_TRUE(shell.app().eval("guarded", "location.href = '" + target + "'"));
    // The address must reach the hook in full, fragment included: for the first target the entry
    // is "guarded about:blank#x".
    bool asked = shell.spin_until(
        [&] {
          std::lock_guard lock(observed().mutex);
          return std::find(observed().navigations.begin(), observed().navigations.end(), "guarded " + target) !=
                 observed().navigations.end();
        },
        page_limit);
    EXPECT_TRUE(asked) << target;
    // Some addresses are committed by the engine before they can be refused. Without this pause
    // the next check could pass on the old address, before the window had left it.
    shell.spin_until([] { return false; }, 500ms);
    EXPECT_TRUE(shell.spin_until(at_home, page_limit))
        << target << " left the page at " << shell.app().page_url("guarded").value_or("");
  }
  EXPECT_EQ(read_text(opened_log()), "") << "the engine handed an address to another program";
  ASSERT_TRUE(shell.app().destroy_window("guarded"));
}

// The pop-out viewer's way: the page opens a blank window, moves a video of a stream into it and
// goes on playing it there.
TEST(QtShell, AWindowBuiltAroundThePagesRequestTakesTheOpenedDocumentAndPlaysItsStream) {
  auto& shell = shared_shell();
  auto& app = shell.app();
  ASSERT_TRUE(wait_for("ran"));
  app.on_new_window("main", [](const NewWindowRequest& request) {
    // The answer depends on the exact address, so other requests from "main" are denied while this
    // handler is set.
    if (request.url != "about:blank#popped") return NewWindowAnswer{NewWindowAnswer::Kind::deny, {}};
    return NewWindowAnswer{NewWindowAnswer::Kind::create,
                           {.label = "popped", .url = "about:blank", .title = "popped", .width = 320, .height = 240}};
  });
  // The canvas is repainted every 40 ms, which matches the 25 frames per second asked of the
  // stream. The page reports when playback has passed 1 second and again at 10, or that the window
  // was closed.
  in_page(R"js(
    const canvas = document.createElement('canvas');
    canvas.width = 160;
    canvas.height = 90;
    const paint = canvas.getContext('2d');
    let n = 0;
    window.painting = setInterval(() => { paint.fillStyle = n++ % 2 ? '#fc0' : '#036'; paint.fillRect(0, 0, 160, 90); }, 40);
    const child = window.open('about:blank#popped', 'popped', 'popup,width=320,height=240');
    const video = child.document.createElement('video');
    video.muted = true;
    video.srcObject = canvas.captureStream(25);
    child.document.body.append(video);
    video.play();
    const marks = [1, 10];
    window.watching = setInterval(() => {
      if (child.closed) return report('popped-closed');
      if (video.currentTime >= marks[0]) report('popped-playing-' + marks.shift(), { size: video.videoWidth + 'x' + video.videoHeight });
      if (marks.length === 0) clearInterval(window.watching);
    }, 200);
  )js");
  ASSERT_TRUE(wait_for("popped-playing-1")) << "the opened window played nothing";
  EXPECT_TRUE(app.window_exists("popped"));
  EXPECT_EQ(app.page_url("popped").value_or(""), "about:blank#popped");
  // The second mark catches a stream that starts and then stalls. It gets a full `page_limit` of
  // its own, three times the ten seconds it needs.
  EXPECT_TRUE(wait_for("popped-playing-10")) << "the opened window stopped playing";
  // The size of the canvas, not of the 320 by 240 window, so the frames do come from the stream.
  EXPECT_EQ(observed().get("popped-playing-10").value("size", ""), "160x90");
  EXPECT_FALSE(observed().has("popped-closed"));
  // The page of "main" serves later tests too, so the painting is stopped and the handler for new
  // windows is taken off again.
  in_page("clearInterval(window.painting)");
  app.on_new_window("main", nullptr);
  ASSERT_TRUE(app.destroy_window("popped"));
}

bool on_screen(const std::string& title) { return QtShell::on_screen(title); }

TEST(QtShell, AHiddenWindowsPageIsToldFirstAndAShowInBetweenKeepsBoth) {
  auto& shell = shared_shell();
  auto& app = shell.app();
  ASSERT_TRUE(wait_for("ran"));
  ASSERT_TRUE(app.create_window({.label = "second", .url = "index.html", .title = "second"}));
  int asked = 0;
  // Asks the page itself. Each question has a new number in its step name, because `get` would
  // otherwise return the first answer again.
  auto page_state = [&] {
    const std::string step = "visibility-" + std::to_string(++asked);
    EXPECT_TRUE(app.eval("second", "report('" + step + "', { state: document.visibilityState })"));
    EXPECT_TRUE(wait_for(step)) << step;
    return observed().get(step).value("state", "");
  };
  // `on_screen` looks a window up by its title, which is why this one is given a title of its own.
  ASSERT_TRUE(shell.spin_until([] { return on_screen("second"); }, page_limit));
  ASSERT_TRUE(shell.spin_until(
      [] {
        std::lock_guard lock(observed().mutex);
        return std::ranges::count(observed().callers, "second quorin://localhost/index.html") > 0;
      },
      page_limit));
  EXPECT_EQ(page_state(), "visible");

  ASSERT_TRUE(app.hide_window("second"));
  // The shell calls the window hidden at once, while the real window is still on the screen. The
  // two are checked apart, because the page has to learn of it in between.
  EXPECT_EQ(app.window_visible("second"), false);
  EXPECT_TRUE(on_screen("second")) << "the window left before its page's last frame";
  // The page answers "hidden" and is still running; only after that is the window waited for to
  // go.
  EXPECT_EQ(page_state(), "hidden");
  EXPECT_TRUE(shell.spin_until([] { return !on_screen("second"); }, page_limit));

  ASSERT_TRUE(app.show_window("second"));
  EXPECT_EQ(app.window_visible("second"), true);
  EXPECT_EQ(page_state(), "visible");

  // Shown again before it left: the window stays, and so does its page.
  ASSERT_TRUE(app.hide_window("second"));
  // No loop turn lies between the two calls, so the hide is still pending and the show has to
  // cancel it.
  ASSERT_TRUE(app.show_window("second"));
  // Long enough for a hide that was not cancelled to take effect and fail the checks below.
  shell.spin_until([] { return false; }, 1500ms);
  EXPECT_TRUE(on_screen("second"));
  EXPECT_EQ(app.window_visible("second"), true);
  EXPECT_EQ(page_state(), "visible");
  ASSERT_TRUE(app.destroy_window("second"));
}

TEST(QtShell, AChannelOfAPageThatWasReloadedRefusesPushesAndTheNewPageHearsNothing) {
  auto& shell = shared_shell();
  auto& app = shell.app();
  ASSERT_TRUE(wait_for("ran"));
  // Counts reports, since the steps here occur once per page and `has` could not tell the second
  // from the first.
  auto reports_of = [](const std::string& step) {
    std::lock_guard lock(observed().mutex);
    return std::ranges::count_if(observed().reports,
                                 [&](const Json& report) { return report.value("step", "") == step; });
  };
  auto second_reports = [] {
    std::lock_guard lock(observed().mutex);
    return std::ranges::count(observed().callers, "second quorin://localhost/index.html");
  };
  // Each page of the window opens its first channel, so the old and the new one share a number.
  auto hold_in_page = [&] {
    const auto held_before = reports_of("held");
    EXPECT_TRUE(app.eval("second", R"js(
      const held = __QUORIN_INTERNALS__.channel();
      held.onmessage = (message) => report('held-message', message);
      __QUORIN_INTERNALS__.invoke('hold_channel', { stream: held }).then(() => report('held'));
    )js"));
    EXPECT_TRUE(shell.spin_until([&] { return reports_of("held") > held_before; }, page_limit));
    std::lock_guard lock(observed().mutex);
    // Takes the channel out and leaves the slot empty, so the next use cannot pick up an old one.
    return std::exchange(observed().held, std::nullopt);
  };
  // An earlier test's page of the same label has reported already.
  const auto earlier = second_reports();
  ASSERT_TRUE(app.create_window({.label = "second", .url = "index.html", .title = "second"}));
  ASSERT_TRUE(shell.spin_until([&] { return second_reports() > earlier; }, page_limit));
  auto old_page = hold_in_page();
  ASSERT_TRUE(old_page && old_page->push(Json{{"page", "old"}}));
  ASSERT_TRUE(wait_for("held-message"));

  const auto before = second_reports();
  ASSERT_TRUE(app.reload("second"));
  ASSERT_TRUE(shell.spin_until([&] { return second_reports() > before; }, page_limit));
  auto new_page = hold_in_page();
  ASSERT_TRUE(new_page);
  // The numbers are equal, so a number alone does not tell which page a channel belongs to. The
  // old channel has to be refused although the new page listens under the same number.
  EXPECT_EQ(new_page->id(), old_page->id());
  auto late = old_page->push(Json{{"page", "late"}});
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), kChannelPageGone);
  ASSERT_TRUE(new_page->push(Json{{"page", "new"}}));
  // Two reports in all: "old" from the first page and "new" from the second. The late push was
  // made before the new one, so if it had been let through it would be among the reports by now.
  ASSERT_TRUE(shell.spin_until([&] { return reports_of("held-message") == 2; }, page_limit));
  {
    std::lock_guard lock(observed().mutex);
    EXPECT_EQ(std::ranges::count_if(observed().reports,
                                    [](const Json& report) { return report.value("page", "") == "late"; }),
              0);
  }
  ASSERT_TRUE(app.destroy_window("second"));
  // A destroyed window gives the same error as a reload: for the channel, the page is gone either
  // way.
  auto gone = new_page->push(Json{{"page", "closed window"}});
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), kChannelPageGone);
}

TEST(QtShell, APageThatFetchesNothingIsRefusedPastTheLimitAndItsReloadFreesWhatWasHeld) {
  auto& shell = shared_shell();
  auto& app = shell.app();
  ASSERT_TRUE(wait_for("ran"));
  auto second_reports = [] {
    std::lock_guard lock(observed().mutex);
    return std::ranges::count(observed().callers, "second quorin://localhost/index.html");
  };
  const auto earlier = second_reports();
  ASSERT_TRUE(app.create_window({.label = "second", .url = "index.html", .title = "second"}));
  ASSERT_TRUE(shell.spin_until([&] { return second_reports() > earlier; }, page_limit));
  {
    std::lock_guard lock(observed().mutex);
    // Emptied first, so that the wait below ends with the channel of this page and not with one
    // left over.
    observed().held.reset();
  }
  // The page's requests are never sent, so the bytes stay on the shell's side and the record behind
  // them waits.
  ASSERT_TRUE(app.eval("second", R"js(
    XMLHttpRequest.prototype.send = () => undefined;
    const stalled = __QUORIN_INTERNALS__.channel();
    stalled.onmessage = (message) => report('stalled-message', { bytes: message instanceof ArrayBuffer });
    __QUORIN_INTERNALS__.invoke('hold_channel', { stream: stalled });
  )js"));
  ASSERT_TRUE(shell.spin_until(
      [] {
        std::lock_guard lock(observed().mutex);
        return observed().held.has_value();
      },
      page_limit));
  std::optional<PageChannel> stalled;
  {
    std::lock_guard lock(observed().mutex);
    stalled = std::exchange(observed().held, std::nullopt);
  }
  const Bytes frame = pattern(32u << 20, 9);
  // How many whole frames of 32 MiB fit under the limit. The division rounds down, so one more
  // frame would go past it.
  const std::size_t fitting = HeldMessages::kDefaultLimit / frame.size();
  // Pushes a copy each time, so that `frame` stays whole for the next round.
  for (std::size_t i = 0; i < fitting; ++i) ASSERT_TRUE(stalled->push(Bytes(frame))) << i;
  auto refused = stalled->push(Bytes(frame));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kChannelFull);
  // Being full refuses one message but does not close the channel.
  EXPECT_TRUE(stalled->open());
  // A small record is still accepted when the bytes are at their limit. It is not counted among
  // the held bytes, as the next line shows, and it has to wait behind them.
  EXPECT_TRUE(stalled->push(Json{{"after", "bytes"}}));
  EXPECT_EQ(shell.held_channel_bytes("second"), fitting * frame.size());
  shell.spin_until([] { return false; }, 500ms);
  EXPECT_FALSE(observed().has("stalled-message")) << "a message overtook the bytes before it";

  ASSERT_TRUE(app.reload("second"));
  // The reload drops the page that would have fetched the bytes, so the shell must let go of all
  // of them.
  EXPECT_TRUE(shell.spin_until([&] { return shell.held_channel_bytes("second") == 0; }, page_limit));
  // Sixteen bytes would fit by now, so the refusal can only be about the page and not about the
  // limit.
  auto late = stalled->push(pattern(16, 1));
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), kChannelPageGone);
  ASSERT_TRUE(app.destroy_window("second"));
  EXPECT_FALSE(observed().has("stalled-message"));
}

TEST(QtShell, EngineFlagsJoinTheEnvironment) {
  // Starts the shell if no earlier test has, since the variable gets the spec's flags from it.
  shared_shell();
  const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  ASSERT_NE(flags, nullptr);
  // Searches instead of comparing, because the variable may hold other flags next to this one.
  EXPECT_NE(std::string(flags).find("--disable-renderer-backgrounding"), std::string::npos);
}

// The test display draws OpenGL with Mesa's software rasterizer: the page has WebGL2 there too,
// with the float render targets the camera's mask pipeline draws into.
TEST(QtShell, PagesHaveWebGl2WithFloatTargets) {
  ASSERT_TRUE(wait_for("ran"));
  in_page(R"js(
    const gl = document.createElement('canvas').getContext('webgl2');
    report('webgl2', { context: !!gl, floatTargets: !!gl && !!gl.getExtension('EXT_color_buffer_float') });
  )js");
  ASSERT_TRUE(wait_for("webgl2"));
  // The script asks for the extension only when there is a context, so a page without WebGL2 still
  // reports and fails here rather than in a timeout.
  EXPECT_EQ(observed().get("webgl2")["context"], true);
  EXPECT_EQ(observed().get("webgl2")["floatTargets"], true);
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
  // The first call carries text that is not JSON and must be refused under its own id. The refusal
  // is then sent back through a second, valid call on the same object, so its arrival shows that
  // the shell still serves the page.
  EXPECT_EQ(observed().get("bad")["ok"], false);
  EXPECT_EQ(observed().get("bad")["value"], "invalid command body: not JSON");
}

}  // namespace
}  // namespace quorin::shell::qt
