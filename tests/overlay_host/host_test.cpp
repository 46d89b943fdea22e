// The overlay host on a simulated desktop, with the in-process shell's overlay window and timers on
// a virtual clock: when a window is made, shown, hidden, kept and destroyed.
#include <gtest/gtest.h>

#include "platform/desktop/game_simulation.h"
#include "src/overlay_host/shell_window.h"
#include "tests/overlay_host/fixture.h"

namespace quorin::overlay_host {
namespace {

using namespace std::chrono_literals;
using shell::Json;

constexpr std::int64_t kGame = 0x500;
constexpr std::int64_t kEditor = 0x600;
constexpr const char* kOverlay = "game-overlay";

desktop::GameSimulation::Placed window_of(std::int64_t handle, std::uint32_t pid, desktop::Rect client) {
  return {{handle, true, false, "game", "Игра", pid}, client, 1, 96, {}};
}

// The state a script delivers: the JSON string inside JSON.parse(...).
Json state_of(const std::string& script) {
  // The state is encoded twice: the script holds a string literal whose content is JSON. For
  // JSON.parse("{\"revision\":1}") the first parse yields the text {"revision":1} and the second
  // the object. Searching for the end from the back keeps a ")}))" inside some name from cutting
  // the literal short.
  const std::string open = "JSON.parse(";
  const auto from = script.find(open) + open.size();
  const auto to = script.rfind(")}))");
  return Json::parse(Json::parse(script.substr(from, to - from)).get<std::string>());
}

// Each test starts with a watched game filling the only monitor, in the foreground, and a page
// that answers "true" to every script. The test and the overlay window share `desk`, so changing
// it is how a test plays the user or the game.
class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    desk->add_monitor_area({1, {0, 0, 1920, 1080}});
    desk->add_process(500, "Game.EXE", 42);
    desk->add_process(600, "editor", 43);
    desk->add_window(window_of(kEditor, 600, {10, 10, 800, 600}));
    desk->add_window(window_of(kGame, 500, {0, 0, 1920, 1080}));
    desk->set_foreground(kGame);
    // The lambda runs inside this constructor and hands over the `desk` of that moment. A desk
    // assigned later is not seen by this shell, so whoever replaces it has to call `SetUp` again.
    overlay = std::make_unique<testing::OverlayShell>([this](shell::headless::HeadlessShell& app) {
      return std::make_shared<ShellOverlayWindow>(app, desk, [&app] { return app.timer_now(); });
    });
    // Has to follow the construction above, since the answers are stored in the shell just made.
    answer_scripts("true");
  }

  shell::headless::HeadlessShell& shell() { return *overlay->host; }
  // Null while no overlay window exists, which is why tests assert on it before reading a field;
  // `scripts` below dereferences it unchecked.
  const shell::headless::WindowRecord* window() { return shell().window(kOverlay); }
  const std::vector<std::string>& scripts() { return window()->scripts; }
  // The reply dates from before `settle`: it tells whether the snapshot was taken, not what the
  // host then did with it.
  shell::Reply push(const Json& payload) {
    auto reply = overlay->push(payload);
    overlay->settle();
    return reply;
  }
  // Counting up before use makes the first seq 1 and each later one newer; a repeated seq would be
  // answered true and ignored.
  shell::Reply push_next() { return push(testing::snapshot(++seq)); }
  // Moves the virtual clock on in small steps, letting the loop run between them.
  void advance(std::chrono::milliseconds by) {
    // Small steps matter because work run by `settle` may start timers that fall due in a later
    // step. The span is rounded up to whole steps: 1900ms takes 19, while 250ms would take 3.
    for (auto step = 0ms; step < by; step += 100ms) {
      shell().advance(100ms);
      overlay->settle();
    }
  }
  // An empty optional leaves scripts without an answer, as a hung page would; a string is the
  // script's result as JSON text.
  void answer_scripts(std::optional<std::string> value) {
    shell().script_answers[kOverlay] =
        [value](const std::string&) -> std::optional<std::expected<std::string, std::string>> {
      if (!value) return std::nullopt;
      return *value;
    };
  }
  // A failed ASSERT returns from this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  void show_over_the_game() {
    ASSERT_EQ(push_next().value, true);
    ASSERT_TRUE(window());
    ASSERT_TRUE(window()->visible);
  }

  std::shared_ptr<desktop::GameSimulation> desk = std::make_shared<desktop::GameSimulation>();
  std::unique_ptr<testing::OverlayShell> overlay;
  std::uint64_t seq = 0;
};

TEST_F(Host, AWatchedFullScreenGameGetsTheOverlayOverItsWholeMonitorWithoutTheFocus) {
  ASSERT_NO_FATAL_FAILURE(show_over_the_game());
  EXPECT_EQ(overlay->loads[kOverlay], 1);
  EXPECT_TRUE(window()->options.overlay);
  EXPECT_EQ(window()->options.title, "QUORIN");
  EXPECT_EQ(window()->url, "quorin-overlay://localhost/index.html?overlay=1");
  EXPECT_EQ(std::tuple(window()->x, window()->y, window()->width, window()->height), std::tuple(0, 0, 1920.0, 1080.0));
  EXPECT_TRUE(window()->on_top);
  EXPECT_FALSE(window()->focused);
  // The main window keeps the focus it had: showing the overlay must not take keyboard input from
  // whatever has it.
  EXPECT_TRUE(shell().window("main")->focused);
  ASSERT_EQ(scripts().size(), 1u);
  const auto state = state_of(scripts()[0]);
  EXPECT_EQ(state["revision"], 1);
  EXPECT_EQ(state["voice"]["members"][0]["name"], "Аня");
  EXPECT_EQ(state["settings"]["theme"], "onyx");
  // The comma operator makes the ready flag the value of the whole script, so the answer "true"
  // means that the page was ready when the state arrived.
  EXPECT_TRUE(scripts()[0].ends_with(",window.__quorinOverlayReady===true)"));
  // A snapshot that only changes who speaks is pushed while the overlay stays shown.
  auto speaking = testing::snapshot(++seq);
  speaking["voice"]["members"][0]["speaking"] = false;
  push(speaking);
  EXPECT_TRUE(window()->visible);
  ASSERT_EQ(scripts().size(), 2u);
  EXPECT_EQ(state_of(scripts()[1])["voice"]["members"][0]["speaking"], false);
}

TEST_F(Host, SwitchingAwayHidesAndKeepsTheWindowTheGamesExitDestroysIt) {
  ASSERT_NO_FATAL_FAILURE(show_over_the_game());
  // Losing the foreground hides the window but keeps its page loaded, so coming back needs no
  // second load, as the unchanged count below shows.
  desk->set_foreground(kEditor);
  overlay->settle();
  ASSERT_TRUE(window());
  EXPECT_FALSE(window()->visible);
  EXPECT_EQ(state_of(scripts().back())["voice"], nullptr) << "the page holds an invisible state";
  desk->set_foreground(kGame);
  overlay->settle();
  EXPECT_TRUE(window()->visible) << "shown again after the page confirmed a visible state";
  EXPECT_EQ(overlay->loads[kOverlay], 1) << "the same window and page";
  desk->end_process(500);
  // This foreground change makes the host look again at once, so no time has to pass, unlike in
  // the next two tests.
  desk->set_foreground(kEditor);
  overlay->settle();
  EXPECT_FALSE(window());
}

TEST_F(Host, AGameThatEndsWhileItsWindowStaysActiveLosesTheOverlayWithinTwoSeconds) {
  ASSERT_NO_FATAL_FAILURE(show_over_the_game());
  desk->set_foreground(kEditor);
  overlay->settle();
  ASSERT_TRUE(window());
  // The game ends in the background; no other window becomes active.
  desk->end_process(500);
  // With no foreground change to react to, the host can notice the exit only as time passes, so
  // the clock has to move.
  advance(2s);
  EXPECT_FALSE(window());
}

TEST_F(Host, AGameThatEndsInFrontWithNoForegroundChangeLosesTheOverlayWithinTwoSeconds) {
  ASSERT_NO_FATAL_FAILURE(show_over_the_game());
  // The game is still the foreground window here, so neither a hidden overlay nor a switch away
  // helps the host to notice.
  desk->end_process(500);
  advance(2s);
  EXPECT_FALSE(window());
}

TEST_F(Host, ASnapshotFourteenSecondsOldHidesTheOverlay) {
  ASSERT_NO_FATAL_FAILURE(show_over_the_game());
  // The two steps straddle the limit: at 13.9 s the snapshot still counts, at 14.1 s it is too
  // old. The window is hidden, not closed, and its page is sent an empty deck.
  advance(13900ms);
  EXPECT_TRUE(window()->visible);
  advance(200ms);
  ASSERT_TRUE(window());
  EXPECT_FALSE(window()->visible);
  EXPECT_EQ(state_of(scripts().back())["deck"], (Json{{"cards", Json::array()}, {"count", 0}}));
}

TEST_F(Host, APushUnansweredForTwoSecondsClosesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(show_over_the_game());
  // Set after the window is shown, so the first state was confirmed and the push that goes
  // unanswered is the one caused by switching away.
  answer_scripts(std::nullopt);
  desk->set_foreground(kEditor);
  overlay->settle();
  // 1.9 s is still within the wait for an answer; the next 200 ms bring it to 2.1 s, past the
  // limit.
  advance(1900ms);
  EXPECT_TRUE(window());
  advance(200ms);
  EXPECT_FALSE(window());
}

TEST_F(Host, APageAnsweringFalseWhileReadyClosesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(show_over_the_game());
  // A page that was ready and now answers "false" has lost its state. No time passes before the
  // check, so this close does not come from the two-second wait.
  answer_scripts("false");
  desk->set_foreground(kEditor);
  overlay->settle();
  EXPECT_FALSE(window());
}

TEST_F(Host, OneGameWindowGetsAtMostThreeOverlayWindows) {
  // Silent from the start: no window is ever confirmed, and each one is closed when its wait runs
  // out.
  answer_scripts(std::nullopt);
  ASSERT_EQ(push_next().value, true);
  for (int i = 0; i < 10 && overlay->loads[kOverlay] < 4; ++i) {
    // 3 s outlasts the two-second wait, and the push after it keeps the snapshot younger than 14
    // s. Without those pushes the overlay could be missing because of age instead of the budget.
    // The bound of 4 loads ends the loop early if a fourth window is made.
    advance(3s);
    (void)push_next();
  }
  EXPECT_EQ(overlay->loads[kOverlay], 3);
  EXPECT_FALSE(window());
  // A new game identity (another process of the game) allows three more.
  desk->add_process(501, "game.exe", 44);
  desk->add_window(window_of(0x501, 501, {0, 0, 1920, 1080}));
  desk->set_foreground(0x501);
  (void)push_next();
  // The count runs on across both games, 3 + 1 = 4. No time passes after the last push, so the new
  // window's wait has not run out.
  EXPECT_EQ(overlay->loads[kOverlay], 4);
}

TEST_F(Host, NoOverlayWhereTheGameIsNotABorderlessFullScreenWatchedGame) {
  struct Case {
    const char* name;
    std::function<void(desktop::GameSimulation&)> change;
  };
  const Case cases[] = {
      {"one pixel short on the right",
       [](auto& d) {
         d.set_client(kGame, desktop::Rect{0, 0, 1919, 1080});
       }},
      {"one pixel short at the top",
       [](auto& d) {
         d.set_client(kGame, desktop::Rect{0, 1, 1920, 1080});
       }},
      {"exclusive full screen", [](auto& d) { d.set_exclusive_fullscreen(true); }},
      {"the frame host",
       [](auto& d) {
         // This window fills the monitor, is in front, and its process is added to the watch list
         // below, so the refusal can come only from what it is.
         d.add_process(700, "ApplicationFrameHost.exe", 45);
         d.add_window(window_of(0x700, 700, {0, 0, 1920, 1080}));
         d.set_foreground(0x700);
       }},
      {"not in the foreground", [](auto& d) { d.set_foreground(kEditor); }},
  };
  for (const auto& c : cases) {
    // `SetUp` adds to the desk it finds, so each case needs an empty one; the shell is rebuilt
    // too, which lets every case start at seq 1.
    desk = std::make_shared<desktop::GameSimulation>();
    SetUp();
    c.change(*desk);
    auto payload = testing::snapshot(1);
    payload["settings"]["watch"].push_back("ApplicationFrameHost.exe");
    ASSERT_EQ(push(payload).value, true) << c.name;
    // Long enough for a delayed check to make a window by mistake.
    advance(3s);
    EXPECT_FALSE(window()) << c.name;
  }
}

TEST_F(Host, ASnapshotWithNothingToShowMakesNoWindow) {
  auto empty = testing::snapshot(1);
  // The deck is empty already, so without a voice channel nothing remains to draw, although the
  // game qualifies.
  empty["voice"] = nullptr;
  ASSERT_EQ(push(empty).value, true);
  advance(2s);
  EXPECT_FALSE(window());
}

TEST_F(Host, AMainPageLoadHidesTheOverlayAndForgetsTheSession) {
  ASSERT_NO_FATAL_FAILURE(show_over_the_game());
  on_main_page_load(shell());
  overlay->settle();
  ASSERT_TRUE(window());
  EXPECT_FALSE(window()->visible);
  EXPECT_EQ(state_of(scripts().back())["voice"], nullptr);
  // The seq is newer, but the session was retired by the page load, so the push is answered false
  // and the overlay stays hidden.
  EXPECT_EQ(push_next().value, false);
  EXPECT_FALSE(window()->visible);
}

TEST_F(Host, ARepeatedNavigationOfTheOverlayPageClosesItsWindow) {
  ASSERT_NO_FATAL_FAILURE(show_over_the_game());
  // The window's first load used up the one navigation it is allowed, so even its own address is
  // refused now and counts as a failure of the page.
  EXPECT_FALSE(shell().request_navigation(kOverlay, "quorin-overlay://localhost/index.html?overlay=1"));
  overlay->settle();
  // Closed, and the second window of the budget took its place.
  EXPECT_EQ(overlay->loads[kOverlay], 2);
  ASSERT_TRUE(window());
  EXPECT_TRUE(window()->visible);
}

TEST_F(Host, TheOverlayPageIsRefusedEveryPermissionAndEveryNewWindow) {
  ASSERT_NO_FATAL_FAILURE(show_over_the_game());
  for (auto kind : {shell::PermissionKind::camera, shell::PermissionKind::microphone, shell::PermissionKind::other})
    EXPECT_EQ(shell().request_permission(kOverlay, {kind, std::nullopt, true}), shell::PermissionState::deny);
  EXPECT_TRUE(shell().request_new_window(kOverlay, "https://quoval.ru/"));
  // The three are "main", "other" and the overlay: the request opened no fourth window.
  EXPECT_EQ(shell().window_labels().size(), 3u);
}

TEST_F(Host, AFailedPageProcessReplacesTheWindowWithinTheBudget) {
  ASSERT_NO_FATAL_FAILURE(show_over_the_game());
  for (int failure = 0; failure < 3; ++failure) {
    ASSERT_TRUE(window());
    // The first two failures are each followed by a new window, loads 2 and 3; after the third the
    // budget is spent and none follows.
    shell().fail_process(kOverlay);
    overlay->settle();
  }
  EXPECT_EQ(overlay->loads[kOverlay], 3);
  EXPECT_FALSE(window());
}

TEST(OverlayNavigation, AnEarlyNavigationIsRefusedAndRepeatedOnceSetUpIsConfirmed) {
  WindowFlags flags;
  int failures = 0;
  auto failed = [&] { ++failures; };
  const std::string page = "quorin-overlay://localhost/index.html?overlay=1";
  EXPECT_FALSE(guard_overlay_navigation(flags, page, page, failed));
  // Before set-up is confirmed a navigation is refused but only noted in the flags, so that it can
  // be repeated later; `failed` is not called.
  EXPECT_TRUE(flags.early_navigation);
  EXPECT_EQ(failures, 0);
  flags.set_up = true;
  EXPECT_TRUE(guard_overlay_navigation(flags, page, page, failed));
  // The same address passes once and then fails: the guard remembers in `flags` that the page has
  // been let through.
  EXPECT_FALSE(guard_overlay_navigation(flags, page, page, failed));
  EXPECT_EQ(failures, 1);
  // Fresh flags with the one navigation still unused, so the refusal below is due to the address
  // alone.
  WindowFlags other;
  other.set_up = true;
  EXPECT_FALSE(guard_overlay_navigation(other, "https://quorin-overlay.localhost/index.html?overlay=1", page, failed));
  EXPECT_EQ(failures, 2);
}

}  // namespace
}  // namespace quorin::overlay_host
