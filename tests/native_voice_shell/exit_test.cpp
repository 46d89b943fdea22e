// The shell's own end of native voice: a new main page, the exit and the closed main window end the
// sessions numbered up to the last number handed out, on one worker, and nothing later.
#include "tests/native_voice_shell/fixture.h"

#include "src/native_voice/glue.h"
#include "src/native_voice/glue/event_stream.h"
#include "tests/support/log_capture.h"

namespace voice_shell_test {
namespace {

using VoiceExit = VoiceShell;

bool worker_idle(ГолосНатив& voice) {
  std::lock_guard guard(voice.shell_stop->lock);
  return !voice.shell_stop->worker_running;
}

// Polls because the worker runs on its own thread. After 20 seconds it gives up and returns false,
// so a stuck worker fails the test instead of hanging it.
bool wait_idle(ГолосНатив& voice) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!worker_idle(voice)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Every round starts two sessions, so the numbers run 1 and 2, then 3 and 4, then 5 and 6. The
// counter is never set back, which is what lets a reset tell old sessions from later ones.
TEST_F(VoiceExit, EachReasonEndsTheSessionsUpToTheCounterOnly) {
  auto v = voice();
  for (const char* reason : {"новая страница главного окна", "выход из приложения", "главное окно закрыто"}) {
    quorin::testing::LogCapture log("app_lib::голос_натив");
    auto started = call("native_voice_start", start_args());
    ASSERT_TRUE(started.ok) << started.value.dump();
    const auto old_session = started.value["session"].get<std::uint64_t>();
    // Kept before the reset, so that the old session's stream can still be checked afterwards.
    auto stream = v->event_stream->stream;
    glue::on_exit(v, reason);
    // Checked before waiting for the worker: on_exit closes the stream itself.
    EXPECT_TRUE(stream->closed()) << reason;
    ASSERT_TRUE(wait_idle(*v));
    EXPECT_FALSE(running_number(*v)) << reason;
    EXPECT_EQ(log.all(), "[натив-голос] сеанс погашен оболочкой (" + std::string(reason) + "): Clean\n") << reason;
    // A start after the reset gets a higher number, which the reset does not touch.
    auto later = call("native_voice_start", start_args());
    ASSERT_TRUE(later.ok) << later.value.dump();
    EXPECT_EQ(running_number(*v), old_session + 1) << reason;
    // Ends the later session as well, so the next reason begins with an empty slot.
    glue::on_exit(v, reason);
    ASSERT_TRUE(wait_idle(*v));
  }
  EXPECT_FALSE(running_number(*v));
}

TEST_F(VoiceExit, AStartNotYetRaisedIsRefusedAndAnIdleResetLogsNothing) {
  auto v = voice();
  quorin::testing::LogCapture log("app_lib::голос_натив");
  glue::on_exit(v, "новая страница главного окна");
  ASSERT_TRUE(wait_idle(*v));
  EXPECT_EQ(log.all(), "");

  auto cancel = install_starting(3);
  // install_starting bypasses the start command and leaves the counter alone. The reset reaches
  // only numbers up to the counter, so it has to be raised to 3 by hand.
  v->session_counter->store(3);
  glue::on_exit(v, "выход из приложения");
  EXPECT_TRUE(cancel->load()) << "a raise under way is cancelled at once";
  ASSERT_TRUE(wait_idle(*v));
  std::lock_guard guard(v->slot->lock);
  EXPECT_TRUE(std::holds_alternative<quorin::голос_натив::Empty>(v->slot->state));
}

TEST_F(VoiceExit, ASecondCallWhileTheWorkerRunsOnlyRaisesThePendingNumber) {
  auto v = voice();
  auto first = install_running(1);
  v->session_counter->store(1);
  std::unique_lock held(*v->slot_lock);  // the worker waits here
  glue::on_exit(v, "новая страница главного окна");
  EXPECT_TRUE(first->closing()) << "the running session is asked to stop without waiting";
  const auto end = std::chrono::steady_clock::now() + 10s;
  // Waits until the worker has taken number 1 out of up_to and is on its way to the held lock.
  // Otherwise the second call could replace a number not yet taken, and the test would not show a
  // new one being left for a busy worker. The guard is released on every turn, so the worker can
  // get in.
  for (;;) {
    std::lock_guard guard(v->shell_stop->lock);
    if (!v->shell_stop->up_to || std::chrono::steady_clock::now() > end) break;
  }
  v->session_counter->store(2);
  glue::on_exit(v, "главное окно закрыто");
  {
    std::lock_guard guard(v->shell_stop->lock);
    EXPECT_TRUE(v->shell_stop->worker_running);
    EXPECT_EQ(v->shell_stop->up_to, 2U) << "the running worker will serve it";
  }
  // Must come before wait_idle, because the worker cannot finish while the test holds this lock.
  held.unlock();
  ASSERT_TRUE(wait_idle(*v));
  EXPECT_FALSE(running_number(*v));
}

}  // namespace
}  // namespace voice_shell_test
