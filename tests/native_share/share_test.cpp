// The share leg end to end: our commands in an in-process shell capture a window of the test's X
// display, publish it into the local media room, and a native-SDK viewer decodes what it shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/shell/headless/headless_shell.h"
#include "src/lib/commands/dispatch.h"
#include "src/native_share/commands.h"
#include "src/native_share/reset.h"
#include "tests/room/stand_room.h"
#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"

// Last: X's headers define macros (None, Status, Bool) that the others would trip on.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/desktop/x11_desktop.h"
#include "platform/desktop/x11_display.h"

namespace quorin::native_share {
namespace {

using namespace std::chrono_literals;
using room_test::stand_room_dir;
using room_test::StandRoom;
using shell::Json;

constexpr const char* kPage = "quorin://localhost/channels/1";
// Written as 0xRRGGBB. The same numbers go to X as raw pixel values and to `near` as colours, so
// the display's visual must lay out its pixels that way.
constexpr unsigned long kRed = 0xE02020, kBlue = 0x2040E0;

// Allows 40 per channel, because scaling, colour conversion and lossy coding shift the values. For
// kRed, which is 224, 32, 32, a red of 184 still passes and 183 does not. kRed and kBlue differ by
// 192 in red, so one can't be taken for the other.
bool near(const nlohmann::json& centre, unsigned long rgb) {
  if (!centre.is_array() || centre.size() != 3) return false;
  const int want[3] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
  for (int i = 0; i < 3; ++i) {
    if (std::abs(centre[i].get<int>() - want[i]) > 40) return false;
  }
  return true;
}

// Gives a test its own X window, media room and headless shell with the share commands registered.
// Commands go in through `call`, which pumps the shell on the test's thread, and results are read
// back from the reply, from the room, where the share leg appears as `anna~v` in `stage`, or from
// a viewer process that decodes the picture.
class ShareLeg : public ::testing::Test {
 protected:
  void SetUp() override {
    connection = desktop::X11Display::open();
    // The skip leaves SetUp at once, but TearDown still runs, which is why that one checks
    // `connection` first.
    if (!connection) GTEST_SKIP() << "no X display";
    display = connection->get();
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving, framing or resizing the window, so that it stays at the
    // 640×360 the tests compare with.
    attributes.override_redirect = True;
    attributes.background_pixel = kRed;
    window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 640, 360, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    // Xlib takes format 32 data as an array of `long`, whatever the size of `long` is. Passing the
    // address of a 4-byte `pid_t` would make it read past the value on 64-bit systems.
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapRaised(display, window);
    XSync(display, False);
    paint(kRed);

    stand.emplace();
    register_commands(registry, program_environment());
    // The tables are fetched after the registration, so that they contain the commands just added.
    media = registry.table(commands::Dispatcher::media);
    main = registry.table(commands::Dispatcher::main);
    shell::ShellSpec spec;
    spec.managed = {[](shell::StateRegistry& r) { r.manage_once(std::make_shared<ПоказНатив>()); }};
    spec.invoke = [this](shell::Invocation& call) { return commands::run_chain(media, main, call); };
    // The shell lets all calls through, so a refusal for the wrong window has to come from the
    // command itself.
    spec.access = [](const shell::AccessRequest&) { return true; };
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    ASSERT_TRUE(host->start([](shell::App&, shell::RunEvent&) {}));
    // `main` is the default caller in the helpers below; `other` exists to be refused.
    for (const char* label : {"main", "other"}) {
      shell::WindowOptions options;
      options.label = label;
      options.url = "index.html";
      ASSERT_TRUE(host->create_window(options));
    }
    // `page_ended_events` counts what arrives through this subscription.
    host->listen_in_page("main", "native-screen-page-ended");
  }
  void TearDown() override {
    if (!connection) return;
    if (host) {
      // The steps depend on their order: ask for the stop, give the leg up to 10 s to leave the
      // room, then stop the runtime that the state holds. The captured window is destroyed last,
      // so the share does not lose its source while it is still closing.
      reset_on_page(state());
      // The reset's stop runs as a task; the share leg is gone from the room when it is done.
      for (int i = 0; i < 100 && !stand->participant("stage", "anna~v").is_null(); ++i)
        std::this_thread::sleep_for(100ms);
      state()->runtime->stop(3s);
    }
    XDestroyWindow(display, window);
    XSync(display, False);
  }

  // Setting the background changes no pixels already shown; clearing the window fills it with the
  // new colour. The sync returns once the server has handled both, so a capture made afterwards
  // can see the new colour.
  void paint(unsigned long rgb) {
    XSetWindowBackground(display, window, rgb);
    XClearWindow(display, window);
    XSync(display, False);
  }

  std::shared_ptr<ПоказНатив> state() { return host->state().get<ПоказНатив>(); }

  // Returns at once with the reply still pending, which lets a test issue another command in the
  // meantime. The future needs `wait`, or another loop that runs the host's pending work.
  std::future<shell::Reply> send(const std::string& command, Json args, const std::string& label = "main") {
    return host->invoke(label, kPage, command, std::move(args));
  }
  // Runs the host's pending work every 10 ms instead of blocking on the future, since this thread
  // is the one that drives the shell. Blocking here could hold up the very work that the reply
  // waits for.
  shell::Reply wait(std::future<shell::Reply>& reply, std::chrono::seconds limit = 40s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (reply.wait_for(10ms) != std::future_status::ready && std::chrono::steady_clock::now() < until) {
      host->run_pending();
    }
    EXPECT_EQ(reply.wait_for(0s), std::future_status::ready);
    // Calling `get` on an unready future would hang the test, so a timeout gives a failed reply
    // that says so.
    if (reply.wait_for(0s) != std::future_status::ready) return {false, Json("no reply")};
    return reply.get();
  }
  shell::Reply call(const std::string& command, Json args, const std::string& label = "main") {
    auto reply = send(command, std::move(args), label);
    return wait(reply);
  }

  // The token is asked for under the parent's name, `anna`; the room then lists the share leg as
  // `anna~v`.
  std::string leg_token() const {
    return stand->admin("token", nlohmann::json{{"identity", "anna"}, {"room", "stage"}, {"shareLeg", true}})["token"];
  }
  // Builds a request that is valid for the fixture's window. The keys of `extra` are applied last,
  // so they replace the defaults: `{"fps", -1}` overrides the 15. The pid equals the one set on
  // the window.
  Json request(const std::string& id, Json extra = Json::object()) {
    Json r{{"requestId", id},
           {"url", stand->ws()},
           {"token", leg_token()},
           {"sourceId", "window:" + std::to_string(window)},
           {"windowPid", static_cast<std::uint32_t>(getpid())},
           {"maxSide", 1280},
           {"fps", 15},
           {"maxBitrate", 1'500'000},
           {"pageEpoch", 0}};
    for (auto& [k, v] : extra.items()) r[k] = v;
    return r;
  }
  shell::Reply start(const std::string& id, Json extra = Json::object()) {
    return call("screen_native_share_start", Json{{"request", request(id, std::move(extra))}});
  }

  test_support::ChildProcess viewer(const std::string& identity) {
    return test_support::ChildProcess(
        {"node", (stand_room_dir() / "test/markerViewer.js").string(), stand->ws(),
         stand->token(identity, "stage", nlohmann::json{{"attributes", {{"vleg", "1"}}}})},
        true);
  }
  // The viewer's report of the share leg once `holds` accepts it, calling for the share's
  // statistics (the page's sign of life) as it waits.
  nlohmann::json watch(test_support::ChildProcess& peer, const std::string& id,
                       const std::function<bool(const nlohmann::json&)>& holds, std::chrono::seconds limit = 40s) {
    // A round is one statistics call and at most 1.5 s of reading, which keeps the gaps between
    // calls well under the six seconds of silence that end a share. The limit is checked between
    // rounds, so the last one may run past it.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      (void)call("screen_native_share_stats", Json{{"requestId", id}});
      if (auto line = peer.read_line(1500ms)) {
        // With exceptions turned off, a line that is not JSON becomes a discarded value and fails
        // `is_object`. A report without `seen` is passed over too, because a null contains no
        // keys.
        auto report = nlohmann::json::parse(*line, nullptr, false);
        if (report.is_object() && report["seen"].contains("anna~v") && holds(report["seen"]["anna~v"])) {
          return report["seen"]["anna~v"];
        }
      }
    }
    // Null tells the caller that time ran out; the tests check for it before they read any field.
    return nullptr;
  }
  std::size_t page_ended_events() {
    std::size_t n = 0;
    // The comparison adds 0 or 1, so other events leave the count alone.
    for (const auto& e : host->window("main")->received) n += e.name == "native-screen-page-ended";
    return n;
  }

  std::shared_ptr<desktop::X11Display> connection;
  // Borrowed from `connection`, so it must not be used after that is gone.
  Display* display = nullptr;
  Window window = 0;
  std::optional<StandRoom> stand;
  commands::Registry registry;
  commands::CommandTable media, main;
  // Declared last and therefore destroyed first: its invoke handler reads `media` and `main`
  // through the fixture.
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

TEST_F(ShareLeg, TheScreenReachesAViewerAndTheStopLeavesItsSummary) {
  quorin::testing::LogCapture log("app_lib::native_share");
  quorin::testing::LogCapture cap_log("app_lib::share_viewer_cap");
  // Fetched separately instead of being left to `request`, so that the end of the test can search
  // the log for this exact token.
  const std::string token = leg_token();
  auto started = start("s1", Json{{"token", token}});
  ASSERT_TRUE(started.ok) << started.value.dump();
  // The window is smaller than the requested longest side of 1280, so it is not scaled.
  EXPECT_EQ(started.value, (Json{{"width", 640}, {"height", 360}}));

  auto peer = viewer("petr");
  auto red = watch(peer, "s1", [](const nlohmann::json& seen) { return near(seen["centre"], kRed); });
  ASSERT_FALSE(red.is_null()) << "the viewer saw no red marker; the room: " << stand->admin("state").dump();
  EXPECT_EQ(red["width"], 640);
  EXPECT_EQ(red["height"], 360);
  // A second colour shows that the picture is live; a single frame sent at the start would have
  // passed the red check.
  paint(kBlue);
  auto blue = watch(peer, "s1", [](const nlohmann::json& seen) { return near(seen["centre"], kBlue); });
  ASSERT_FALSE(blue.is_null()) << "the marker change never reached the viewer";

  const auto leg = stand->participant("stage", "anna~v");
  ASSERT_FALSE(leg.is_null());
  EXPECT_EQ(leg["tracks"].at(0)["name"], "screen:s1");
  EXPECT_EQ(leg["tracks"].at(0)["source"], "screen_share");

  auto stats = call("screen_native_share_stats", Json{{"requestId", "s1"}});
  ASSERT_TRUE(stats.ok);
  ASSERT_TRUE(stats.value.is_object()) << stats.value.dump();
  EXPECT_TRUE(stats.value["alive"]);
  EXPECT_GE(stats.value["keyframes"].get<int>(), 1);
  EXPECT_GT(stats.value["frames"].get<int>(), 0);
  // An id that is not the running share's gets a null, not an error and not the statistics of
  // `s1`.
  EXPECT_EQ(call("screen_native_share_stats", Json{{"requestId", "other"}}).value, Json());

  // A viewer whose link carries little holds the share at the floor.
  peer.write_line("rx 300");
  // The viewer reports 300 but the log names 800, the floor. This loop makes no statistics calls,
  // so its 5 s of sleep also have to stay under the six-second silence limit.
  bool held = false;
  for (int i = 0; i < 50 && !held; ++i) {
    std::this_thread::sleep_for(100ms);
    held = cap_log.all().find("канал зрителя держит 800 кбит/с") != std::string::npos;
  }
  EXPECT_TRUE(held) << cap_log.all();

  EXPECT_EQ(call("screen_native_share_stop", Json{{"requestId", "s1"}}).value, Json());
  // The leg may still be listed for a moment, but without tracks. If it leaves between the two
  // queries the check still passes, since the tracks of a null read as empty.
  EXPECT_TRUE(stand->participant("stage", "anna~v").is_null() ||
              stand->participant("stage", "anna~v")["tracks"].empty());
  EXPECT_EQ(call("screen_native_share_stats", Json{{"requestId", "s1"}}).value, Json());
  // A repeated stop is answered like the first, with a null.
  EXPECT_EQ(call("screen_native_share_stop", Json{{"requestId", "s1"}}).value, Json());
  const std::string text = log.all();
  EXPECT_NE(text.find("[показ·итог] "), std::string::npos) << text;
  EXPECT_NE(text.find("640×360"), std::string::npos);
  EXPECT_EQ(text.find(token), std::string::npos);
}

// A whole screen goes through XShm and a downscale rather than Composite; the viewer samples the
// picture's centre, where X leaves the pointer until something moves it.
TEST_F(ShareLeg, AWholeScreenReachesAViewerInItsColoursWithThePointerDrawnWhereItIs) {
  const int width = DisplayWidth(display, DefaultScreen(display));
  const int height = DisplayHeight(display, DefaultScreen(display));
  // The window covers the whole screen, so its colour is what the viewer samples at the centre.
  XMoveResizeWindow(display, window, 0, 0, width, height);
  // Moves the pointer to the far corner, away from the sampled centre, so that it can't spoil the
  // colour checks.
  XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, width - 1, height - 1);
  XSync(display, False);
  paint(kRed);
  auto monitors = desktop::X11Desktop().monitors();
  ASSERT_TRUE(monitors && !monitors->empty());
  auto started = start("w", Json{{"sourceId", "screen:" + std::to_string(monitors->front().handle)}});
  ASSERT_TRUE(started.ok) << started.value.dump();

  auto peer = viewer("petr");
  auto red = watch(peer, "w", [](const nlohmann::json& seen) { return near(seen["centre"], kRed); });
  ASSERT_FALSE(red.is_null()) << "the whole screen never showed its red";
  // Compared with the size in the start's reply, not with the display's, because the screen may
  // have been scaled down to the 1280 limit.
  EXPECT_EQ(red["width"], started.value["width"]);
  EXPECT_EQ(red["height"], started.value["height"]);
  paint(kBlue);
  EXPECT_FALSE(watch(peer, "w", [](const nlohmann::json& seen) { return near(seen["centre"], kBlue); }).is_null())
      << "the whole screen never showed its blue";
  // The default pointer's hot spot is the black crossing of its X.
  XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, width / 2, height / 2);
  XSync(display, False);
  // The window is still blue, with a blue channel of 224, so a centre within 40 of black in all
  // three channels has to come from the pointer.
  EXPECT_FALSE(watch(peer, "w", [](const nlohmann::json& seen) { return near(seen["centre"], 0); }).is_null())
      << "the pointer at the screen's centre never reached the viewer";
}

TEST_F(ShareLeg, ASecondStartStopsTheFirstBeforeConnecting) {
  ASSERT_TRUE(start("a").ok);
  auto second = start("b");
  ASSERT_TRUE(second.ok) << second.value.dump();
  const auto leg = stand->participant("stage", "anna~v");
  ASSERT_FALSE(leg.is_null());
  // Both shares use the same identity, so the track count is what shows that the first was
  // replaced and not joined by the second.
  ASSERT_EQ(leg["tracks"].size(), 1u);
  EXPECT_EQ(leg["tracks"].at(0)["name"], "screen:b");
  EXPECT_EQ(call("screen_native_share_stats", Json{{"requestId", "a"}}).value, Json());
  EXPECT_TRUE(call("screen_native_share_stats", Json{{"requestId", "b"}}).value.is_object());
}

TEST_F(ShareLeg, AStopDuringTheConnectCancelsTheStartWithTheRoomClosed) {
  (void)stand->admin("delays", nlohmann::json{{"joinMs", 2500}});
  // Sent without waiting, because `call` would sit through the whole connect. The join is delayed
  // by 2500 ms, so after the 300 ms sleep the stop arrives while the start is still connecting.
  auto pending = send("screen_native_share_start", Json{{"request", request("c")}});
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(call("screen_native_share_stop", Json{{"requestId", "c"}}).value, Json());
  auto reply = wait(pending);
  EXPECT_EQ(reply.value, Json("запуск показа отменён"));
  // The stop itself succeeds with a null; it is the pending start that fails, with the
  // cancellation text.
  EXPECT_FALSE(reply.ok);
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = stand->participant("stage", "anna~v").is_null();
    if (!gone) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(gone);
}

TEST_F(ShareLeg, AMainPageReloadStopsTheShareWithoutWaitingForIt) {
  ASSERT_TRUE(start("r").ok);
  const auto before = std::chrono::steady_clock::now();
  // Called directly, in place of an actual reload of the main page.
  reset_on_page(state());
  // The reset only hands the stop to a task: it never waits for the room or the capture.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = stand->participant("stage", "anna~v").is_null();
    if (!gone) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(gone);
  EXPECT_EQ(call("screen_native_share_stats", Json{{"requestId", "r"}}).value, Json());
}

TEST_F(ShareLeg, APageSilentForSixSecondsLosesTheShare) {
  ASSERT_TRUE(start("q").ok);
  // Waits up to 20 s and deliberately asks for no statistics, since such a call would count as a
  // sign of life. `run_pending` keeps the shell working so that the event can reach the window.
  for (int i = 0; i < 200 && page_ended_events() == 0; ++i) {
    std::this_thread::sleep_for(100ms);
    host->run_pending();
  }
  // The page is told exactly once, and by then the share no longer answers for its id.
  EXPECT_EQ(page_ended_events(), 1u);
  EXPECT_EQ(call("screen_native_share_stats", Json{{"requestId", "q"}}).value, Json());
}

TEST_F(ShareLeg, APublicationTheRoomHeldForSecondsDoesNotCountAsSilence) {
  (void)stand->admin("delays", nlohmann::json{{"signalMs", 6000}});
  const auto before = std::chrono::steady_clock::now();
  auto started = start("h");
  ASSERT_TRUE(started.ok) << started.value.dump();
  // Checks the test's own premise: the start must have lasted well beyond the six-second limit, or
  // the checks below would prove nothing about silence during publication.
  EXPECT_GT(std::chrono::steady_clock::now() - before, 11s) << "the room did not hold the start";
  (void)stand->admin("delays", nlohmann::json{{"signalMs", 0}});
  // Long enough for a wrongly counted silence to show itself, yet short of six seconds, so a
  // correct share is still alive.
  std::this_thread::sleep_for(2500ms);
  host->run_pending();
  EXPECT_EQ(page_ended_events(), 0u);
  EXPECT_TRUE(call("screen_native_share_stats", Json{{"requestId", "h"}}).value.is_object());
}

TEST_F(ShareLeg, AFloodOfMalformedCeilingsChangesNothingAndTheShareGoesOn) {
  quorin::testing::LogCapture cap_log("app_lib::share_viewer_cap");
  ASSERT_TRUE(start("f").ok);
  auto peer = viewer("petr");
  // Waits for decoded frames, which shows that the viewer and the share are both in the room
  // before the flood begins.
  ASSERT_FALSE(watch(peer, "f", [](const nlohmann::json& seen) { return seen["frames"].get<int>() > 0; }).is_null());
  // Every kind of malformed ceiling sixty times: the stand-in room's data channel slows down more
  // than in proportion to a longer backlog (3,000 took up to 80 s), which tests the stand-in.
  peer.write_line("flood 600");
  // One sender's reliable messages arrive in order: this one comes after the whole flood.
  peer.write_line("rx 1000");
  // A quarter megabyte of reliable messages crosses the room at the pace of the machine, so the
  // bound is a minute.
  bool held = false;
  // Unlike the short loop for the floor, this one can last a minute, so it asks for statistics in
  // each round to keep the share from ending as silent.
  for (int i = 0; i < 300 && !held; ++i) {
    (void)call("screen_native_share_stats", Json{{"requestId", "f"}});
    std::this_thread::sleep_for(200ms);
    held = cap_log.all().find("канал зрителя держит") != std::string::npos;
  }
  ASSERT_TRUE(held) << cap_log.all();
  // The whole log is compared, not searched: a single ceiling accepted from the flood would add a
  // line. 1000 lies above the floor of 800, so it appears unchanged.
  EXPECT_EQ(cap_log.lines(), std::vector<std::string>{
                                 "[показ·натив] канал зрителя держит 1000 кбит/с — показ идёт под этим потолком\n"});
  auto stats = call("screen_native_share_stats", Json{{"requestId", "f"}});
  ASSERT_TRUE(stats.value.is_object()) << stats.value.dump();
  EXPECT_TRUE(stats.value["alive"]);
}

TEST_F(ShareLeg, ARefusedTokenAndTheAddressQueryReachNeitherTheReplyNorALog) {
  quorin::testing::LogCapture share_log("app_lib::native_share");
  quorin::testing::LogCapture capture_log("app_lib::screen_capture");
  quorin::testing::LogCapture app_log("app_lib");
  // The secrets start with or consist of easily searched runs, so a shortened copy would be
  // noticed as well: eight letters T in a row are enough to fail the test.
  const std::string query_secret = "QUERYSECRET" + std::string(200, 'q');
  const std::string token = "eyJ" + std::string(4000, 'T') + ".bad.signature";
  auto reply = start("t", {{"url", stand->ws() + "/?access_token=" + query_secret}, {"token", token}});
  EXPECT_FALSE(reply.ok);
  // The reply and all three logs are joined, so one search covers them together.
  const std::string told = reply.value.dump() + share_log.all() + capture_log.all() + app_log.all();
  EXPECT_EQ(told.find("QUERYSECRET"), std::string::npos) << told;
  EXPECT_EQ(told.find("TTTTTTTT"), std::string::npos) << told;
  EXPECT_EQ(told.find("bad.signature"), std::string::npos) << told;
  EXPECT_TRUE(stand->participant("stage", "anna~v").is_null());
}

TEST_F(ShareLeg, BadRequestsGetTheirRefusals) {
  const std::string plain = "ws://lan-host:7880";
  const std::pair<Json, std::string> cases[] = {
      {request("u", {{"url", plain}}), "показ идёт только по TLS"},
      {request("u", {{"url", "wss://room.example/\nx"}}), "показ идёт только по TLS"},
      {request("u", {{"url", "wss://" + std::string(2043, 'a')}}), "просьба показа не по размеру"},
      {request("u", {{"token", std::string(8193, 't')}}), "просьба показа не по размеру"},
      {request("u", {{"token", "a\rb"}}), "просьба показа не по размеру"},
      {request("u", {{"sourceId", std::string(65, 's')}}), "просьба показа не по размеру"},
      {request(std::string(65, 'i')), "неверный номер показа"},
      {request(""), "неверный номер показа"},
  };
  int n = 0;
  for (const auto& [body, want] : cases) {
    Json r = body;
    // `u` is a placeholder: these cases run as `u0`, `u1` and so on, so none reuses an earlier id.
    // The two cases about the id itself keep theirs.
    if (r["requestId"] == "u") r["requestId"] = "u" + std::to_string(n++);
    EXPECT_EQ(call("screen_native_share_start", Json{{"request", r}}).value, Json(want)) << want;
  }
  // At their limits the sizes pass the check and the start goes on to the room.
  auto edge =
      call("screen_native_share_start", Json{{"request", request("e", {{"url", "wss://" + std::string(2042, 'a')},
                                                                       {"sourceId", std::string(64, 's')}})}});
  // Here 6 and 2042 bytes make exactly 2048. No room answers at that address, so the start may
  // still fail; what matters is that the size is not the reason.
  EXPECT_NE(edge.value, Json("просьба показа не по размеру"));
  EXPECT_EQ(call("screen_native_share_start", Json{{"request", request("w")}}, "other").value,
            Json("не для этого окна"));
  // A malformed request gets the shell's argument refusal, naming the command and the key.
  const std::string refusal = "invalid args `request` for command `screen_native_share_start`: ";
  // These fail while the arguments are being read, before the checks on size and address. In the
  // first, the wrong type is reported although `url` is missing too.
  const std::pair<Json, std::string> malformed[] = {
      {Json{{"requestId", 5}}, "invalid type: integer `5`, expected a string"},
      {Json{{"requestId", "m"}}, "missing field `url`"},
      {Json("text"), "invalid type: string \"text\", expected struct ПросьбаПоказа"},
      {request("m", {{"fps", -1}}), "invalid value: integer `-1`, expected u32"},
  };
  for (const auto& [body, reason] : malformed) {
    auto reply = call("screen_native_share_start", Json{{"request", body}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, Json(refusal + reason)) << reason;
  }
  EXPECT_EQ(call("screen_native_share_supported", Json::object()).value, Json(0));
}

}  // namespace
}  // namespace quorin::native_share
