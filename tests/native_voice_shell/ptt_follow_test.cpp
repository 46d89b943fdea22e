// Push-to-talk following driven through its own interface: presses and releases reach the followed
// session's gate, a release waits out its hang time unless a press cancels it, and the lag report
// closes every 200 counted changes.
#include "tests/native_voice_shell/fixture.h"

#include "src/native_voice/glue/ptt_follow.h"
#include "tests/support/log_capture.h"

namespace voice_shell_test {
namespace {

using VoiceFollow = VoiceShell;

// Holds delayed releases until the test lets them run.
struct ManualTimer {
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> pending;
  glue::ReleaseScheduler scheduler() {
    // The returned function points back to this timer, which therefore has to outlive every use of
    // it.
    return [this](std::chrono::milliseconds delay, std::function<void()> task) {
      pending.emplace_back(delay, std::move(task));
    };
  }
  void fire_all() {
    // The list is emptied before the tasks run, so a task that schedules another one does not
    // disturb the loop. The new one waits for the next fire_all.
    auto due = std::exchange(pending, {});
    for (auto& [delay, task] : due) task();
  }
};

// Sets the fields directly. Unlike the native_voice_ptt_follow command this sends no opening or
// closing gate, so a test's queue starts empty.
void follow_on(ГолосНатив& voice, std::uint64_t session, std::uint32_t release_ms) {
  std::lock_guard guard(voice.ptt_follow->lock);
  auto& f = voice.ptt_follow->fields;
  f.following = true;
  f.followed_session = session;
  f.release_ms = release_ms;
}

// The key is recorded even while following is off, which is how switching it on later can send the
// right gate. Two equal presses move the generation only once, and keys stays at 0 because the
// change was not made while following.
TEST_F(VoiceFollow, OffRecordsTheKeyAndSendsNothing) {
  auto handle = install_running(5);
  ManualTimer timer;
  glue::follow(voice(), true, timer.scheduler());
  glue::follow(voice(), true, timer.scheduler());
  const auto& f = voice()->ptt_follow->fields;
  EXPECT_TRUE(f.pressed);
  EXPECT_EQ(f.generation, 1U) << "a repeat is no change";
  EXPECT_TRUE(f.last_change);
  EXPECT_EQ(f.keys, 0U);
  EXPECT_TRUE(gates_sent(*handle).empty());
}

// With a hang time of 0 the release is sent within the call and the scheduler is never used.
TEST_F(VoiceFollow, WithoutHangTimePressAndReleaseGoStraightThrough) {
  auto handle = install_running(5);
  follow_on(*voice(), 5, 0);
  ManualTimer timer;
  glue::follow(voice(), true, timer.scheduler());
  EXPECT_EQ(gates_sent(*handle), std::vector<bool>{true});
  glue::follow(voice(), false, timer.scheduler());
  EXPECT_EQ(gates_sent(*handle), std::vector<bool>{false});
  EXPECT_TRUE(timer.pending.empty());
}

// Each change of the key raises the generation: press 1, release 2, press 3. The release scheduled
// at 2 finds 3 when it runs and sends nothing.
TEST_F(VoiceFollow, APressWithinTheHangTimeCancelsTheRelease) {
  auto handle = install_running(5);
  follow_on(*voice(), 5, 300);
  ManualTimer timer;
  glue::follow(voice(), true, timer.scheduler());
  glue::follow(voice(), false, timer.scheduler());
  ASSERT_EQ(timer.pending.size(), 1U);
  EXPECT_EQ(timer.pending[0].first, std::chrono::milliseconds(300));
  glue::follow(voice(), true, timer.scheduler());  // within the 300 ms
  // Discards the gates sent so far, so the next check sees only what the late release does.
  gates_sent(*handle);
  timer.fire_all();
  EXPECT_TRUE(gates_sent(*handle).empty()) << "the generation moved: no close";

  // No press follows this time, so the generation still matches when the task runs and the gate
  // closes.
  glue::follow(voice(), false, timer.scheduler());
  EXPECT_TRUE(gates_sent(*handle).empty()) << "the release waits";
  timer.fire_all();  // 300 ms of quiet
  EXPECT_EQ(gates_sent(*handle), std::vector<bool>{false});
}

TEST_F(VoiceFollow, TheProcessTimerClosesTheGateAfterTheHangTime) {
  auto handle = install_running(5);
  follow_on(*voice(), 5, 50);
  // No scheduler is passed here, so the release goes through the default timer and really takes
  // its 50 ms.
  glue::follow(voice(), true);
  // The opening gate must be taken out first, or the loop below would see a non-empty queue and
  // stop before the close has arrived.
  gates_sent(*handle);
  glue::follow(voice(), false);
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (handle->queued() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(gates_sent(*handle), std::vector<bool>{false});
}

// Session 5 is followed while 6 is in the slot, so neither the immediate opening nor the delayed
// close may reach 6. Afterwards the slot holds the followed number, but as a start without a
// running session to receive a gate.
TEST_F(VoiceFollow, OnlyTheFollowedSessionsGateMoves) {
  auto handle = install_running(6);
  follow_on(*voice(), 5, 300);
  ManualTimer timer;
  glue::follow(voice(), true, timer.scheduler());
  glue::follow(voice(), false, timer.scheduler());
  timer.fire_all();
  EXPECT_TRUE(gates_sent(*handle).empty());
  install_starting(5);
  glue::follow(voice(), true, timer.scheduler());
  EXPECT_TRUE(gates_sent(*handle).empty()) << "a session still starting gets nothing";
}

TEST_F(VoiceFollow, TheLagReportEveryTwoHundredChanges) {
  install_running(5);
  // No hang time, so 200 changes schedule no delayed releases.
  follow_on(*voice(), 5, 0);
  struct Case {
    std::uint32_t page_gates, stale;
    bool warned;
  };
  // A window of 200 changes is reported when the page sent fewer gates than half the changes, or
  // when one was stale: 100 with none stale stays quiet, 99 is reported, and 150 with one stale is
  // reported as well.
  const Case cases[] = {{100, 0, false}, {99, 0, true}, {150, 1, true}};
  for (const auto& c : cases) {
    quorin::testing::LogCapture log("app_lib::голос_натив");
    auto& f = voice()->ptt_follow->fields;
    f.page_gates = c.page_gates;
    f.stale_page_gates = c.stale;
    f.worst_lateness_ms = c.stale ? 42 : 0;
    // Inverting the recorded state makes every call a real change, since repeats are not counted.
    // After 200 changes the key is back where it began, so each row starts alike.
    for (int i = 0; i < 199; ++i) glue::follow(voice(), !f.pressed);
    EXPECT_EQ(f.keys, 199U);
    EXPECT_EQ(log.all(), "");
    glue::follow(voice(), !f.pressed);
    // The counters are cleared at the 200th change whether or not a line was written.
    EXPECT_EQ(f.keys, 0U) << "the window starts again";
    EXPECT_EQ(f.page_gates, 0U);
    const std::string line = "[натив-голос] страница отставала с рацией: клавиш 200, гейтов страницы " +
                             std::to_string(c.page_gates) + ", отброшено устаревших " + std::to_string(c.stale) +
                             ", худшее опоздание " + (c.stale ? "42" : "0") + " мс\n";
    EXPECT_EQ(log.all(), c.warned ? line : "") << c.page_gates << " " << c.stale;
  }
}

}  // namespace
}  // namespace voice_shell_test
