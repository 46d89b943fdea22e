// The in-process host: window records, events both ways, run events, the main-thread queue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "shell_fixture.h"

namespace quorin::shell {
namespace {

using testing::call;
using testing::main_only_spec;
using testing::started;

WindowOptions window_named(const std::string& label, const std::string& url = "index.html") {
  WindowOptions options;
  options.label = label;
  options.url = url;
  options.title = "Quorin";
  return options;
}

// The switch has no default branch, so a compiler that warns about unhandled enumerators can point
// at a new kind. The "?" after it covers a value outside the listed ones and keeps every path
// returning a string.
std::string kind_name(RunEventKind kind) {
  switch (kind) {
    case RunEventKind::ready:
      return "ready";
    case RunEventKind::exit_requested:
      return "exit_requested";
    case RunEventKind::window_destroyed:
      return "window_destroyed";
    case RunEventKind::exit:
      return "exit";
  }
  return "?";
}

// Empty types that matter through their distinct type_index: the start test registers one after
// the other and reads that order back.
struct First {};
struct Second {};

// Setup and the run-event handler push into the same vector, so its content shows their order and
// not just that both ran. The lambdas hold steps by reference; it is declared before the shell and
// therefore outlives it.
TEST(HeadlessShell, StartRegistersStateThenRunsSetupThenReady) {
  auto spec = main_only_spec();
  std::vector<std::string> steps;
  spec.managed = {
      [](StateRegistry& registry) { registry.manage_once(std::make_shared<First>()); },
      [](StateRegistry& registry) { registry.manage_once(std::make_shared<Second>()); },
  };
  spec.setup = [&steps](App& app) -> std::expected<void, std::string> {
    // Looks for Second, the last entry of the managed list, so finding it shows that registration
    // got to the end of the list before setup began.
    steps.push_back(app.state().try_get<Second>() ? "setup saw state" : "setup without state");
    // A window can be made during setup, before the ready event; the last check of the test finds
    // this one.
    return app.create_window(window_named("main"));
  };
  auto shell = started(std::move(spec), [&steps](App&, RunEvent& event) { steps.push_back(kind_name(event.kind)); });
  EXPECT_EQ(steps, (std::vector<std::string>{"setup saw state", "ready"}));
  // The state registry reports types in the order they were registered, which here is the order of
  // the managed list.
  auto order = shell->state().order();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], std::type_index(typeid(First)));
  EXPECT_EQ(order[1], std::type_index(typeid(Second)));
  EXPECT_TRUE(shell->window_exists("main"));
}

// An error from setup makes run() return 1 instead of serving the queue. The second half takes a
// fresh shell and shows that start() works once per shell: the repeated call is refused even
// though the first one succeeded.
TEST(HeadlessShell, SetupErrorEndsTheStart) {
  auto spec = main_only_spec();
  spec.setup = [](App&) -> std::expected<void, std::string> { return std::unexpected("no log folder"); };
  headless::HeadlessShell shell(std::move(spec));
  EXPECT_EQ(shell.run({}), 1);
  headless::HeadlessShell again(main_only_spec());
  auto start = again.start({});
  ASSERT_TRUE(start);
  EXPECT_FALSE(again.start({}));
}

TEST(HeadlessShell, WindowRecordsFollowTheCalls) {
  auto shell = started(main_only_spec());
  auto options = window_named("main", "/index.html");
  options.visible = false;
  ASSERT_TRUE(shell->create_window(options));
  // Labels are unique. A second window with the same label is an error and does not replace the
  // first.
  EXPECT_FALSE(shell->create_window(options));
  // The pointer is taken once and read again after show_window, set_title and eval, so those calls
  // have to change the record in place. A shell that swapped in a new record would leave this
  // pointer dangling.
  const auto* record = shell->window("main");
  ASSERT_NE(record, nullptr);
  // The leading slash of "/index.html" is not doubled; the address comes out the same as for
  // "index.html".
  EXPECT_EQ(record->url, "quorin://localhost/index.html");
  EXPECT_FALSE(record->visible);
  // The star unwraps the answer. EXPECT_FALSE on the bare result would test whether the call gave
  // an answer, not what the answer was.
  EXPECT_EQ(*shell->window_visible("main"), false);

  ASSERT_TRUE(shell->show_window("main"));
  ASSERT_TRUE(shell->set_title("main", "Новый"));
  ASSERT_TRUE(shell->eval("main", "window.x = 1"));
  EXPECT_TRUE(record->visible);
  EXPECT_EQ(record->title, "Новый");
  // The headless record keeps the script text word for word, which is what lets a test check what
  // was sent to the page.
  EXPECT_EQ(record->scripts, (std::vector<std::string>{"window.x = 1"}));
  EXPECT_EQ(*shell->page_url("main"), "quorin://localhost/index.html");

  ASSERT_TRUE(shell->create_window(window_named("login", "https://example.test/login")));
  EXPECT_EQ(shell->window("login")->url, "https://example.test/login");

  // The braced list needs one element type, so these five calls must keep returning the same
  // status type. An unknown label is reported as an error with this exact text, not ignored.
  for (auto status : {shell->show_window("nope"), shell->hide_window("nope"), shell->eval("nope", "1"),
                      shell->close_window("nope"), shell->destroy_window("nope")}) {
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "window nope not found");
  }
  EXPECT_FALSE(shell->page_url("nope"));
  // The engine plays its pages' sound from the program's own process.
  EXPECT_EQ(*shell->engine_process_id("main"), static_cast<std::uint32_t>(getpid()));
  EXPECT_EQ(shell->engine_process_id("nope").error(), "window nope not found");
}

// Contrasts asking with forcing: request_close goes through the handler, which vetoes it, while
// destroy removes the window whatever the handler wants. The run events show nothing for the
// vetoed request.
TEST(HeadlessShell, CloseRequestCanBePreventedDestroyCannot) {
  std::vector<std::string> runs;
  auto shell = started(main_only_spec(),
                       [&runs](App&, RunEvent& event) { runs.push_back(kind_name(event.kind) + ":" + event.label); });
  ASSERT_TRUE(shell->create_window(window_named("main")));
  std::vector<std::string> seen;
  shell->on_window_event("main", [&seen](WindowEvent& event) {
    if (event.kind == WindowEventKind::close_requested) {
      seen.push_back("close_requested");
      // The handler gets the event by reference, and this field carries its answer back to the
      // shell. A handler that took the event by value would lose the veto.
      event.prevent_close = true;
    }
    if (event.kind == WindowEventKind::destroyed) seen.push_back("destroyed");
  });
  shell->request_close("main");
  EXPECT_TRUE(shell->window_exists("main"));
  // No close_requested comes before this one: the handler would have vetoed it, and seen gains
  // just "destroyed".
  shell->destroy("main");
  EXPECT_FALSE(shell->window_exists("main"));
  EXPECT_EQ(seen, (std::vector<std::string>{"close_requested", "destroyed"}));
  // The ready event belongs to no window, so its label is empty and the text stops at the colon.
  EXPECT_EQ(runs, (std::vector<std::string>{"ready:", "window_destroyed:main"}));
}

// With no handler to object, the request goes all the way to destruction inside the call, so the
// check needs no run_pending.
TEST(HeadlessShell, CloseRequestWithoutPreventionDestroys) {
  auto shell = started(main_only_spec());
  ASSERT_TRUE(shell->create_window(window_named("offline")));
  shell->request_close("offline");
  EXPECT_FALSE(shell->window_exists("offline"));
}

TEST(HeadlessShell, ExitFiresExitRequestedThenExit) {
  std::vector<std::string> runs;
  // Here the text after the colon is the exit code, so the list also shows that the code given to
  // exit() travels with both closing events, while ready still carries 0.
  auto shell = started(main_only_spec(), [&runs](App&, RunEvent& event) {
    runs.push_back(kind_name(event.kind) + ":" + std::to_string(event.exit_code));
  });
  shell->exit(3);
  // exit() only queues the work. The shell counts as exited once run_pending has given the
  // main-thread queue its turn, so code that calls exit() goes on running after it.
  EXPECT_FALSE(shell->exited());
  shell->run_pending();
  EXPECT_TRUE(shell->exited());
  EXPECT_EQ(shell->exit_code(), 3);
  EXPECT_EQ(runs, (std::vector<std::string>{"ready:0", "exit_requested:3", "exit:3"}));
}

// run() keeps this thread busy serving the queue until the exit, so the posting thread is started
// from inside it, on the ready event.
TEST(HeadlessShell, RunServesPostsFromOtherThreadsUntilExit) {
  headless::HeadlessShell shell(main_only_spec());
  std::vector<int> order;
  std::thread poster;
  // Despite its name this is the run-event handler passed to run(), not a setup step. The check
  // for ready matters because the exit events arrive here too, and assigning to a std::thread that
  // is still joinable calls std::terminate.
  auto spec_setup = [&](App& app, RunEvent& event) {
    if (event.kind != RunEventKind::ready) return;
    poster = std::thread([&app, &order] {
      // i is captured by value because the task runs later, when the loop variable has moved on or
      // is gone. The exit request comes after the three posts, and all three numbers must be in
      // order by the time run() returns.
      for (int i = 0; i < 3; ++i) app.post([&order, i] { order.push_back(i); });
      app.exit(0);
    });
  };
  EXPECT_EQ(shell.run(spec_setup), 0);
  // The poster may still be returning from app.exit when run() ends, and destroying a joinable
  // std::thread terminates the program.
  poster.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(HeadlessShell, PageEventsReachNativeListeners) {
  auto shell = started(main_only_spec());
  ASSERT_TRUE(shell->create_window(window_named("main")));
  std::vector<PageEvent> heard;
  auto id = shell->listen("ui-retry", [&heard](const PageEvent& event) { heard.push_back(event); });
  // Events come in by two roads, the direct call and the plugin:event|emit command a page would
  // send, and both reach the same listener. Of the four sends the one named "other" is not heard,
  // which leaves three.
  shell->emit_from_page("main", "ui-retry", Json{{"a", 1}});
  EXPECT_TRUE(call(*shell, "plugin:event|emit", {{"event", "ui-retry"}, {"payload", "текст"}}).ok);
  EXPECT_TRUE(call(*shell, "plugin:event|emit", {{"event", "ui-retry"}}).ok);
  EXPECT_TRUE(call(*shell, "plugin:event|emit", {{"event", "other"}}).ok);
  ASSERT_EQ(heard.size(), 3u);
  // The payload reaches native code as JSON text, not as a parsed value: an object is serialized,
  // a string keeps its quotes, and an emit without a payload reads as "null".
  EXPECT_EQ(heard[0].payload, R"({"a":1})");
  EXPECT_EQ(heard[0].source, "main");
  EXPECT_EQ(heard[1].payload, R"("текст")");
  EXPECT_EQ(heard[2].payload, "null");
  // After this the same event name is sent once more and the count stays at 3.
  shell->unlisten(id);
  shell->emit_from_page("main", "ui-retry", nullptr);
  EXPECT_EQ(heard.size(), 3u);
}

// The handler removes its own registration while it is being called, so the shell must not rely on
// that entry still being there once the handler returns. No window is created here: the native
// listener hears the event all the same.
TEST(HeadlessShell, ListenerMayUnlistenItselfWhileRunning) {
  auto shell = started(main_only_spec());
  int calls = 0;
  // Declared before the lambda so it can be captured by reference; the assignment fills it in
  // before the first event, so the handler sees the real id and not 0.
  ListenerId id = 0;
  id = shell->listen("once", [&](const PageEvent&) {
    ++calls;
    shell->unlisten(id);
  });
  shell->emit_from_page("main", "once", nullptr);
  shell->emit_from_page("main", "once", nullptr);
  EXPECT_EQ(calls, 1);
}

// A page receives an event if it listens for that name, and emit_to narrows the target without
// overriding this rule. The two pages listen for different names so that a delivery to the wrong
// one shows.
TEST(HeadlessShell, NativeEventsReachOnlyPagesThatListen) {
  auto shell = started(main_only_spec());
  ASSERT_TRUE(shell->create_window(window_named("main")));
  ASSERT_TRUE(shell->create_window(window_named("offline")));
  // call() speaks for the main window unless told otherwise, so this listener belongs to "main".
  EXPECT_TRUE(call(*shell, "plugin:event|listen", {{"event", "native-voice"}, {"handler", 11}}).ok);
  shell->listen_in_page("offline", "state");

  // Of the four sends, main gets {"seq":1} and 3, and offline gets the "state" event. The 2 sent
  // straight to offline is dropped, because that page does not listen for native-voice.
  ASSERT_TRUE(shell->emit("native-voice", Json{{"seq", 1}}));
  ASSERT_TRUE(shell->emit("state", 1));
  ASSERT_TRUE(shell->emit_to("offline", "native-voice", 2));
  ASSERT_TRUE(shell->emit_to("main", "native-voice", 3));
  EXPECT_TRUE(shell->window("main")->received.empty());  // delivered on the main thread's turn
  shell->run_pending();

  const auto& main_got = shell->window("main")->received;
  ASSERT_EQ(main_got.size(), 2u);
  EXPECT_EQ(main_got[0].payload, R"({"seq":1})");
  EXPECT_EQ(main_got[1].payload, "3");
  const auto& offline_got = shell->window("offline")->received;
  ASSERT_EQ(offline_got.size(), 1u);
  EXPECT_EQ(offline_got[0].name, "state");

  // The eventId is the handler number given when listening, 11. The value 4 emitted next is not
  // delivered, so main stays at two events.
  EXPECT_TRUE(call(*shell, "plugin:event|unlisten", {{"event", "native-voice"}, {"eventId", 11}}).ok);
  ASSERT_TRUE(shell->emit("native-voice", 4));
  shell->run_pending();
  EXPECT_EQ(shell->window("main")->received.size(), 2u);
}

// One page's emit reaches another page that listens, with the sender's label as source. The test
// calls no run_pending of its own: the event is in the record once call() has returned.
TEST(HeadlessShell, PageEmitReachesOtherListeningPages) {
  auto shell = started(main_only_spec());
  ASSERT_TRUE(shell->create_window(window_named("main")));
  ASSERT_TRUE(shell->create_window(window_named("game-overlay")));
  shell->listen_in_page("game-overlay", "overlay-state");
  EXPECT_TRUE(call(*shell, "plugin:event|emit", {{"event", "overlay-state"}, {"payload", {1, 2}}}).ok);
  ASSERT_EQ(shell->window("game-overlay")->received.size(), 1u);
  EXPECT_EQ(shell->window("game-overlay")->received[0].source, "main");
}

// Listeners belong to the document, not to the window. Once a new document loads, the listener for
// "x" is gone, and the emit that follows finds nobody in a window that still exists.
TEST(HeadlessShell, NewDocumentDropsThePagesListeners) {
  std::vector<std::string> loads;
  auto spec = main_only_spec();
  spec.page_load = [&loads](App&, const PageLoadEvent& event) {
    // A load is reported twice, as started and as finished. Two documents therefore give four
    // entries, the first pair coming from create_window itself.
    loads.push_back(event.label + " " + event.url + (event.phase == PageLoadPhase::started ? " started" : " finished"));
  };
  auto shell = started(std::move(spec));
  ASSERT_TRUE(shell->create_window(window_named("main")));
  shell->listen_in_page("main", "x");
  // Stands in for the engine reporting a new document: it moves the record's url, fires both load
  // phases and drops the listeners in one call.
  shell->page_loaded("main", "quorin://localhost/offline.html");
  ASSERT_TRUE(shell->emit("x", 1));
  shell->run_pending();
  EXPECT_TRUE(shell->window("main")->received.empty());
  EXPECT_EQ(shell->window("main")->url, "quorin://localhost/offline.html");
  EXPECT_EQ(loads,
            (std::vector<std::string>{
                "main quorin://localhost/index.html started", "main quorin://localhost/index.html finished",
                "main quorin://localhost/offline.html started", "main quorin://localhost/offline.html finished"}));
}

TEST(HeadlessShell, CallerIsTheWindowAndItsPage) {
  auto spec = main_only_spec();
  Invocation seen;
  // The handler copies out what it was told about the caller, so the test can compare the window
  // and page the shell filled in after the call is over.
  spec.invoke = [&seen](Invocation& invocation) {
    seen.command = invocation.command;
    seen.window = invocation.window;
    seen.page_url = invocation.page_url;
    seen.local_page = invocation.local_page;
    invocation.responder.resolve("done");
    return true;
  };
  auto shell = started(std::move(spec));
  ASSERT_TRUE(shell->create_window(window_named("main")));
  ASSERT_TRUE(shell->create_window(window_named("login", "https://example.test/")));
  EXPECT_EQ(call(*shell, "diagnose").value, "done");
  EXPECT_EQ(seen.window, "main");
  EXPECT_EQ(seen.page_url, "quorin://localhost/index.html");
  EXPECT_TRUE(seen.local_page);

  // A remote page in the main window and any page of another window are refused before the handler.
  seen = Invocation{};
  auto remote = call(*shell, "diagnose", Json::object(), "main", "https://example.test/");
  EXPECT_EQ(remote.value, "Command diagnose not allowed by ACL");
  auto lookalike = call(*shell, "diagnose", Json::object(), "main", "quorin://localhost.example.test/");
  EXPECT_EQ(lookalike.value, "Command diagnose not allowed by ACL");
  auto other = call(*shell, "diagnose", Json::object(), "login");
  EXPECT_EQ(other.value, "Command diagnose not allowed by ACL");
  // seen was reset before the three refused calls, so an empty command proves that none of them
  // ran the handler.
  EXPECT_TRUE(seen.command.empty());

  // A window that does not exist gets its own error text, so a caller can tell it from a refusal.
  auto missing = call(*shell, "diagnose", Json::object(), "ghost");
  EXPECT_EQ(missing.value, "window ghost not found");
}

TEST(HeadlessShell, LateAnswerFromATaskArrives) {
  auto spec = main_only_spec();
  std::thread worker;
  spec.invoke = [&worker](Invocation& invocation) {
    // The thread takes its own copy of the responder. The invocation is only a reference lent to
    // the handler, which returns before the answer is given, and the copy still answers the
    // original call.
    worker = std::thread([responder = invocation.responder] { responder.resolve(5); });
    return true;
  };
  auto shell = started(std::move(spec));
  ASSERT_TRUE(shell->create_window(window_named("main")));
  // invoke returns without waiting for an answer; the value 5 is resolved on the worker thread and
  // collected by answered() below.
  auto pending = shell->invoke("main", testing::local_page, "slow", Json::object());
  auto reply = testing::answered(pending);
  worker.join();
  EXPECT_EQ(reply.value, 5);
}

TEST(HeadlessShell, NavigationGoesThroughTheGuard) {
  auto spec = main_only_spec();
  spec.navigation_guard = [](App&, const std::string& label, const std::string& url) {
    return label != "main" || url.starts_with("quorin://localhost/");
  };
  auto shell = started(std::move(spec));
  ASSERT_TRUE(shell->create_window(window_named("main")));
  EXPECT_FALSE(shell->request_navigation("main", "https://evil.test/"));
  EXPECT_EQ(shell->window("main")->url, "quorin://localhost/index.html");
  EXPECT_TRUE(shell->request_navigation("main", "quorin://localhost/offline.html"));
  // A true status does not mean the page moved: the guard still turns this address down, and the
  // unchanged url on the next line shows it.
  ASSERT_TRUE(shell->navigate("main", "https://evil.test/"));
  EXPECT_EQ(shell->window("main")->url, "quorin://localhost/offline.html");
  ASSERT_TRUE(shell->reload("main"));
  EXPECT_EQ(shell->window("main")->url, "quorin://localhost/offline.html");
}

// The result of request_new_window does not say whether a window opened. It is false with no
// handler and for an answer left at its default kind, and true for deny as well as for create.
TEST(HeadlessShell, NewWindowRequestsGoToTheWindowsHandler) {
  auto shell = started(main_only_spec());
  ASSERT_TRUE(shell->create_window(window_named("main")));
  EXPECT_FALSE(shell->request_new_window("main", "https://example.test/"));
  std::vector<std::string> asked;
  shell->on_new_window("main", [&asked](const NewWindowRequest& request) {
    asked.push_back(request.url);
    NewWindowAnswer answer;
    if (request.url == "quorin://localhost/viewer") answer.kind = NewWindowAnswer::Kind::deny;
    if (request.url == "about:blank#pop") {
      answer.kind = NewWindowAnswer::Kind::create;
      // The options carry the default index.html, so finding about:blank#pop in the new window's
      // record shows that the requested address wins over the one in the options.
      answer.window = window_named("pop");
    }
    return answer;
  });
  EXPECT_TRUE(shell->request_new_window("main", "quorin://localhost/viewer"));
  EXPECT_FALSE(shell->request_new_window("main", "https://example.test/"));
  EXPECT_EQ(asked.size(), 2u);
  // A window built around the request keeps the request's page.
  EXPECT_TRUE(shell->request_new_window("main", "about:blank#pop"));
  ASSERT_NE(shell->window("pop"), nullptr);
  EXPECT_EQ(shell->window("pop")->url, "about:blank#pop");
}

TEST(HeadlessShell, TrayRecordsAndEvents) {
  auto shell = started(main_only_spec());
  std::vector<std::string> events;
  TrayOptions options{"main", "Quorin", {}, {{"show", "Показать", true}, {"quit", "Выход", true}}, false};
  ASSERT_TRUE(shell->create_tray(
      options, [&events](const TrayEvent& event) { events.push_back(event.tray_id + "/" + event.item_id); }));
  // Tray ids are unique like window labels: a second tray called "main" is refused, and the first
  // keeps its handler.
  EXPECT_FALSE(shell->create_tray(options, {}));
  ASSERT_TRUE(shell->set_tray_tooltip("main", "Quorin — говорит"));
  // The bytes are stored as they come: two go in and a size of 2 is read back.
  ASSERT_TRUE(shell->set_tray_icon("main", Bytes{0x89, 'P'}));
  // The new menu replaces the old one as a whole, so two entries become one; it is not merged with
  // what was there.
  ASSERT_TRUE(shell->set_tray_menu("main", {{"quit", "Выход", true}}));
  EXPECT_FALSE(shell->set_tray_tooltip("none", "x"));
  const auto* tray = shell->tray("main");
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->options.tooltip, "Quorin — говорит");
  EXPECT_EQ(tray->options.icon_png.size(), 2u);
  ASSERT_EQ(tray->options.menu.size(), 1u);
  // Plays a click on a menu item. The handler given to create_tray still answers after the
  // tooltip, icon and menu have been changed.
  shell->tray_event(TrayEvent{TrayEventKind::menu_item, "main", "quit"});
  EXPECT_EQ(events, (std::vector<std::string>{"main/quit"}));
}

// The hook runs inside the call and receives both the arguments and the working folder of the
// second start, so the copy in handed can be read straight away.
TEST(HeadlessShell, SecondStartReachesTheHook) {
  auto spec = main_only_spec();
  SecondStart handed;
  spec.second_start = [&handed](App&, const SecondStart& start) { handed = start; };
  auto shell = started(std::move(spec));
  shell->second_start(SecondStart{{"quorin", "--hidden"}, "/home/user"});
  EXPECT_EQ(handed.args, (std::vector<std::string>{"quorin", "--hidden"}));
  EXPECT_EQ(handed.cwd, "/home/user");
}

TEST(HeadlessShell, AssetsComeFromTheResolver) {
  auto spec = main_only_spec();
  spec.assets = [](const std::string& path) -> std::optional<AssetResponse> {
    // nullopt is the resolver's way to say that it has no such path, and asset() passes it on as
    // nullopt, not as empty bytes.
    if (path != "/df/model.dfmodel") return std::nullopt;
    return AssetResponse{Bytes{1, 2}, "application/octet-stream", std::nullopt};
  };
  auto shell = started(std::move(spec));
  // asset() gives back the body alone; the content type set by the resolver is not part of this
  // answer.
  EXPECT_EQ(shell->asset("/df/model.dfmodel"), (Bytes{1, 2}));
  EXPECT_EQ(shell->asset("/missing"), std::nullopt);
}

}  // namespace
}  // namespace quorin::shell
