// The pop-out viewer in the in-process shell: which window-open requests build it, what it starts
// as, and the main page's commands on it.
#include <gtest/gtest.h>

#include "platform/shell/headless/headless_shell.h"
#include "src/lib/commands/dispatch.h"
#include "src/screen_window/commands.h"
#include "src/screen_window/viewer.h"

namespace quorin::screen_window {
namespace {

using shell::Json;
// The page address given to every invoke, the same for both labels, so a differing answer comes
// from the window label, the command or its arguments.
constexpr const char* kPage = "quorin://localhost/channels/1";

// Runs the real command tables inside an in-process shell that has two ordinary windows. A test
// asks for the viewer through open(), then drives it through call() or control(), and reads the
// outcome from the window record the shell keeps. The host is declared last, so it is destroyed
// before the boot state and the tables its callbacks refer to.
class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    register_commands(registry);
    main = registry.table(commands::Dispatcher::main);
    media = registry.table(commands::Dispatcher::media);
    shell::ShellSpec spec;
    // The tables are read through this at call time, so they must stay in the fixture for as long
    // as the host can invoke.
    spec.invoke = [this](shell::Invocation& call) { return commands::run_chain(media, main, call); };
    spec.access = [](const shell::AccessRequest&) { return true; };
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    ASSERT_TRUE(host->start([](shell::App&, shell::RunEvent&) {}));
    // The second window exists to send the same commands from a label that is not main, which they
    // answer with "unavailable".
    for (const char* label : {"main", "other"}) {
      shell::WindowOptions options;
      options.label = label;
      options.url = "index.html";
      ASSERT_TRUE(host->create_window(options));
    }
    // With ready false the opener refuses, so the fixture sets it before the first request can
    // arrive.
    boot.ready = true;
    host->on_new_window(
        "main", [this](const shell::NewWindowRequest& request) { return open_viewer_window(*host, boot, request); });
  }

  // The default request carries the viewer address and leaves position and size unset.
  bool open(shell::NewWindowRequest request = {kViewerUrl, {}, {}, {}, {}, true}) {
    // A true result means that the request was dealt with, not that a window came of it: refused
    // addresses return true as well. The window itself has to be looked up, after the pending work
    // has run.
    const bool taken = host->request_new_window("main", request);
    host->run_pending();
    return taken && host->window_exists(kViewerLabel);
  }
  shell::Reply call(const std::string& command, Json args, const std::string& label = "main") {
    auto reply = host->invoke(label, kPage, command, std::move(args));
    // Pending work runs before get(), because the reply may depend on it.
    host->run_pending();
    return reply.get();
  }
  Json control(const std::string& action, std::optional<std::string> generation = std::nullopt) {
    Json args{{"action", action}};
    // Without a generation the key is left out altogether rather than sent as null.
    if (generation) args["generation"] = *generation;
    return call("control_screen_viewer", args).value;
  }
  // The counter lives outside the fixture and is not reset between tests, so tests compare with a
  // value they read themselves.
  std::string generation() { return std::to_string(viewer_generation().load()); }
  std::size_t main_scripts_with(const std::string& text) {
    std::size_t n = 0;
    // Adds one for each script that contains the text, however often the text occurs inside it.
    for (const auto& script : host->window("main")->scripts) n += script.find(text) != std::string::npos;
    return n;
  }

  Boot boot;
  commands::Registry registry;
  commands::CommandTable media, main;
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

TEST_F(Viewer, OneRequestBuildsTheViewerAtItsStartingSize) {
  const auto before = viewer_generation().load();
  // The position asked for is kept, while the 900 by 900 size gives way to the fixed 640 by 420.
  ASSERT_TRUE(open({kViewerUrl, 40, 50, 900, 900, true}));
  const auto* window = host->window(kViewerLabel);
  EXPECT_EQ(window->title, kViewerTitle);
  EXPECT_EQ(window->width, 640);
  EXPECT_EQ(window->height, 420);
  EXPECT_EQ(window->options.min_width, 320);
  EXPECT_EQ(window->options.min_height, 240);
  EXPECT_EQ(window->options.x, 40);
  EXPECT_EQ(window->options.y, 50);
  EXPECT_EQ(window->url, kViewerUrl);  // the opener's document, not a page of its own
  EXPECT_EQ(viewer_generation().load(), before + 1);
  EXPECT_EQ(main_scripts_with("quorin-screen-viewer-state"), 1u);
  // A second request while it stands is refused, and builds nothing.
  EXPECT_TRUE(host->request_new_window("main", kViewerUrl));
  // A refused request must not use up a generation, or the page's number for the standing viewer
  // would go stale.
  EXPECT_EQ(viewer_generation().load(), before + 1);
}

TEST_F(Viewer, OtherAddressesAndAHiddenMainWindowAreRefused) {
  for (const char* url : {"about:blank", "about:blank#other", "https://example.test/"}) {
    // True here still means refused, which the missing window proves.
    EXPECT_TRUE(host->request_new_window("main", url)) << url;
    EXPECT_FALSE(host->window_exists(kViewerLabel)) << url;
  }
  shell::WindowOptions login;
  login.label = "login";
  login.url = "index.html";
  ASSERT_TRUE(host->create_window(login));
  ASSERT_TRUE(host->hide_window("main"));
  EXPECT_FALSE(open());
  // Main is shown again before ready is cleared, so the second refusal cannot come from the hidden
  // window.
  ASSERT_TRUE(host->show_window("main"));
  boot.ready = false;
  EXPECT_FALSE(open());
}

TEST_F(Viewer, TheViewerRefusesWindowsOfItsOwnAndFollowsItsTitle) {
  ASSERT_TRUE(open());
  EXPECT_TRUE(host->request_new_window(kViewerLabel, kViewerUrl));
  // The two fixture windows and the viewer make three; a fourth would mean the viewer had opened
  // one.
  EXPECT_EQ(host->window_labels().size(), 3u);
  host->change_title(kViewerLabel, "Экран Анны");
  EXPECT_EQ(host->window(kViewerLabel)->title, "Экран Анны");
  host->change_title(kViewerLabel, "");
  // An empty title is taken as it is, with no return to the starting title.
  EXPECT_EQ(host->window(kViewerLabel)->title, "");
}

TEST_F(Viewer, ControlAnswersByItsRules) {
  // State needs no generation, since it is the call from which the page learns the current one.
  EXPECT_EQ(control("state"), Json("closed"));
  ASSERT_TRUE(open());
  const std::string g = generation();
  const Json state = control("state");
  // The generation travels as a string, and the whole object is compared, so an added field would
  // fail here too.
  EXPECT_EQ(state, (Json{{"generation", g},
                         {"supported", true},
                         {"customChrome", false},
                         {"maximized", false},
                         {"fullscreen", false}}));
  // Actions on the window need the current generation. A missing one is answered like a closed
  // viewer, and so is a wrong one: if g is "5", the next call sends "15".
  EXPECT_EQ(control("minimize"), Json("closed"));
  EXPECT_EQ(control("minimize", "1" + g), Json("closed"));
  EXPECT_EQ(call("control_screen_viewer", Json{{"action", "state"}}, "other").value, Json("unavailable"));
  // The system frame goes away once the page reports ready, so a page that never does so keeps a
  // usable frame.
  EXPECT_EQ(control("ready", g)["customChrome"], true);
  EXPECT_FALSE(host->window(kViewerLabel)->decorated);
  EXPECT_EQ(control("toggle_maximize", g)["maximized"], true);
  EXPECT_EQ(control("toggle_maximize", g)["maximized"], false);
  // In full screen the toggle leaves full screen and does not maximise in the same step.
  host->set_fullscreen(kViewerLabel, true);
  const Json left = control("toggle_maximize", g);
  EXPECT_EQ(left["fullscreen"], false);
  EXPECT_EQ(left["maximized"], false);
  (void)control("start_dragging", g);
  EXPECT_EQ(host->window(kViewerLabel)->drags, 1);
  // The window still exists after this navigation but no longer shows the opener's document, hence
  // "unavailable" and not "closed".
  ASSERT_TRUE(host->request_navigation(kViewerLabel, "https://example.test/"));
  EXPECT_EQ(control("state"), Json("unavailable"));
}

TEST_F(Viewer, ResizeTakesTheTwoSizesUnmaximised) {
  EXPECT_EQ(call("resize_screen_viewer", Json{{"expanded", true}}).value, Json("closed"));
  ASSERT_TRUE(open());
  // Starts maximised to show that a resize first restores the window and then applies its size.
  ASSERT_TRUE(host->set_window_maximized(kViewerLabel, true));
  // A null value is the success answer; refusals are strings.
  EXPECT_EQ(call("resize_screen_viewer", Json{{"expanded", true}}).value, Json());
  EXPECT_FALSE(host->window(kViewerLabel)->maximized);
  EXPECT_EQ(host->window(kViewerLabel)->width, 1120);
  EXPECT_EQ(host->window(kViewerLabel)->height, 720);
  EXPECT_EQ(call("resize_screen_viewer", Json{{"expanded", false}}).value, Json());
  EXPECT_EQ(host->window(kViewerLabel)->width, 640);
  EXPECT_EQ(host->window(kViewerLabel)->height, 420);
  // Each resize tells the main page the viewer's state.
  EXPECT_EQ(main_scripts_with("quorin-screen-viewer-state"), 3u);
  EXPECT_EQ(call("resize_screen_viewer", Json{{"expanded", false}}, "other").value, Json("unavailable"));
}

TEST_F(Viewer, ClosingThroughTheCommandIsSilentAndThroughTheFrameIsTold) {
  // Closing with no viewer open succeeds with null, unlike a resize, which answers "closed".
  EXPECT_EQ(call("close_screen_viewer", Json::object()).value, Json());
  ASSERT_TRUE(open());
  EXPECT_EQ(call("close_screen_viewer", Json::object()).value, Json());
  EXPECT_FALSE(host->window_exists(kViewerLabel));
  // The page asked for this close itself, so it is not told of it.
  EXPECT_EQ(main_scripts_with("quorin-screen-viewer-close"), 0u);
  // Opening again also shows that the command released the label.
  ASSERT_TRUE(open());
  host->request_close(kViewerLabel);
  EXPECT_FALSE(host->window_exists(kViewerLabel));
  EXPECT_EQ(main_scripts_with("quorin-screen-viewer-close"), 1u);
  EXPECT_EQ(call("close_screen_viewer", Json::object(), "other").value, Json("unavailable"));
}

}  // namespace
}  // namespace quorin::screen_window
