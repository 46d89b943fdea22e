// Starting and stopping a session on the virtual clock: the entry failure table, the physical
// admission, and the stop outcomes.
#include <gtest/gtest.h>

#include "rtc_glue/src/audio_path.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/session_senders.h"
#include "tests/native_voice/fake_platform.h"
#include "tests/support/log_capture.h"

namespace {

using namespace voice_test;
namespace ev = quorin::records::voice_event;

// Process-wide state rather than a session's, so it can be read before a start and after a session
// is gone.
bool zeroed() { return quorin::rtc_glue::AudioPath::process().capture_output_zeroed(); }

// Fixture for tests in which the start itself is the subject. Where a start or stop waits on the
// virtual clock, it runs on a second thread while the test drives the time.
class SessionStart : public testing::Test {
 protected:
  void SetUp() override {
    session_clock::use_virtual();
    physical_admission::reset_for_test(0);
  }
  void TearDown() override {
    // Comes first because a test may leave a thread blocked in the device module. It is let go
    // before the clock and the admission are reset.
    platform->release_facade();
    session_clock::use_real();
    physical_admission::reset_for_test(0);
  }

  SessionConfig config() {
    SessionConfig c;
    c.url = "ws://room.invalid";
    c.token = "t";
    c.event_sink = events.sink();
    // Shared in both directions: a test can set it to cancel a start, and a start that runs out of
    // time sets it itself.
    c.cancel_flag = cancel;
    c.echo_cancellation = false;  // so the microphone is published with DTX
    return c;
  }

  // Runs the start on its own thread while the clock is driven; its result.
  std::expected<std::unique_ptr<NativeSession>, std::string> start(Duration limit = 60s) {
    // The start's limits count virtual time, so calling it on this thread would leave nobody to
    // move the clock. The default of 60 s leaves room for the 30 s entry limit and the wait for
    // the thread after it.
    auto f = std::async(std::launch::async, [&] { return start_session(config(), platform); });
    EXPECT_TRUE(drive([&] { return ready(f); }, limit)) << "the start did not end";
    return f.get();
  }

  std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  Events events;
};

TEST_F(SessionStart, InvalidInitialVolumesTakeNothing) {
  auto c = config();
  c.peer_volumes.assign(257, {"anna", 1.0F});
  // Called directly, with no clock being driven: the check comes before anything that waits. The
  // admission word staying 0 shows that no claim was even tried.
  EXPECT_EQ(start_session(c, platform).error(), "NATIVE_VOICE_CLOSED:invalid native initial peer volumes");
  c.peer_volumes = {{"~a", 1.0F}};
  EXPECT_EQ(start_session(c, platform).error(), "NATIVE_VOICE_CLOSED:invalid native initial peer volumes");
  EXPECT_EQ(physical_admission::word(), 0U);
  EXPECT_FALSE(platform->facade_entered);
}

TEST_F(SessionStart, FailureTable) {
  struct Case {
    const char* name;
    Answer connect;
    std::optional<std::string> facade_failure;
    std::string expected;
    bool publication_sends_another = false;
  };
  const std::vector<Case> cases{
      {"connection hangs", Answer::hang, std::nullopt, "NATIVE_VOICE_CLOSED:native voice connection failed"},
      {"connection refused", Answer::fail, std::nullopt, "NATIVE_VOICE_CLOSED:native voice connection failed"},
      {"device module fails", Answer::ok, "no module", "NATIVE_VOICE_CLOSED:native voice audio device failed"},
      {"the publication sends another track", Answer::ok, std::nullopt,
       "NATIVE_VOICE_CLOSED:native voice operation failed", true},
  };
  for (const auto& c : cases) {
    // A new platform for each case, so neither the script nor the device failure of the previous
    // case carries over.
    platform = std::make_shared<FakePlatform>();
    platform->script.connect = c.connect;
    platform->facade_failure = c.facade_failure;
    platform->script.publication_sends_another = c.publication_sends_another;
    EXPECT_EQ(start().error(), c.expected) << c.name;
    // A failed start also leaves the capture output silenced, including the cases that got past
    // the connection.
    EXPECT_TRUE(zeroed()) << c.name;
    // An even word means that nobody holds the admission. The test looks at parity because the
    // word need not return to 0 after a claim and a release.
    EXPECT_EQ(physical_admission::word() % 2, 0U) << c.name << ": a confirmed end frees the admission";
  }
}

// The flag is set before the start, which has to notice it before entering the device module.
TEST_F(SessionStart, CancelledBeforeTheDeviceModuleTouchesNothing) {
  cancel->store(true);
  EXPECT_EQ(start().error(), "NATIVE_VOICE_CLOSED:native voice operation failed");
  EXPECT_FALSE(platform->facade_entered);
}

TEST_F(SessionStart, ASilentTaskIsStoppedAfterThirtySeconds) {
  platform->facade_blocked = true;
  auto f = std::async(std::launch::async, [&] { return start_session(config(), platform); });
  // The clock may move only once the thread is really inside the device module, so that the time
  // limit meets a blocked thread.
  ASSERT_TRUE(eventually([&] { return platform->facade_entered.load(); }));
  // On reaching its 30 s limit the start raises the caller's cancel flag; 31 s of driving is just
  // enough to see it.
  ASSERT_TRUE(drive([&] { return cancel->load(); }, 31s));
  platform->release_facade();
  // Close to real time now: a loaded machine still lets the released thread end within its limit.
  ASSERT_TRUE(drive([&] { return ready(f); }, 10s, 1ms));
  EXPECT_EQ(f.get().error(), "NATIVE_VOICE_CLOSED:вход не завершился за 30 с");
  // The claim succeeds because the thread, once released, ended within the time allowed, unlike in
  // the next test.
  EXPECT_TRUE(physical_admission::claim()) << "the thread ended in time";
}

TEST_F(SessionStart, AHungThreadRetainsTheAdmissionForGood) {
  // Nobody releases the module before TearDown, so the end of the thread is not confirmed and the
  // admission stays taken.
  platform->facade_blocked = true;
  EXPECT_EQ(start().error(), "NATIVE_VOICE_PHYSICAL_UNCONFIRMED");
  EXPECT_TRUE(zeroed());
  auto again = std::make_shared<FakePlatform>();
  // A different platform is refused as well, because the admission belongs to the process. No
  // clock is driven here, so the refusal may not wait.
  EXPECT_EQ(start_session(config(), again).error(), "NATIVE_VOICE_PHYSICAL_UNCONFIRMED");
  EXPECT_FALSE(again->facade_entered) << "refused at once";
}

TEST_F(SessionStart, JoinsReportsAndStopsClean) {
  auto session = start();
  ASSERT_TRUE(session) << session.error();
  EXPECT_EQ((*session)->room, "хор");
  EXPECT_EQ((*session)->identity, "me");
  EXPECT_EQ((*session)->recording_device, "Микрофон");
  EXPECT_EQ((*session)->playout_device, "Колонки");
  EXPECT_EQ((*session)->aec, "true");
  // A successful start lifts the silence; the stop below puts it back.
  EXPECT_FALSE(zeroed());
  EXPECT_TRUE(platform->calls->contains("publish dtx=true"));

  auto stopped = std::async(std::launch::async, [&] { return stop_session(**session, 5s); });
  ASSERT_TRUE(drive([&] { return ready(stopped); }, 10s, 10ms));
  EXPECT_EQ(stopped.get(), DetachOutcome::Clean);
  EXPECT_TRUE(zeroed());
  // Ended has to be the last event of all, so nothing may be sent after it.
  EXPECT_TRUE(std::holds_alternative<ev::Ended>(events.all().back()));
  // A second stop finds nothing left to wait for and returns without the clock being driven.
  EXPECT_EQ(stop_session(**session, 5s), DetachOutcome::AlreadyGone);
  // The stop alone does not free the admission; dropping the session object does.
  session->reset();
  EXPECT_TRUE(physical_admission::claim()) << "a clean stop gives the admission back at the drop";
}

TEST_F(SessionStart, AHangingCloseDetachesAndKeepsTheAdmission) {
  // Set up before the session starts, so that the messages of the whole run are caught.
  quorin::testing::LogCapture log("app_lib::native_voice");
  platform->script.close = Answer::hang;
  auto session = start();
  ASSERT_TRUE(session) << session.error();
  auto stopped = std::async(std::launch::async, [&] { return stop_session(**session, 5s); });
  // The clock has not been moved since the stop began, so the silencing cannot depend on any wait
  // having ended.
  ASSERT_TRUE(eventually([&] { return zeroed(); })) << "silenced before anything waits";
  ASSERT_TRUE(drive([&] { return ready(stopped); }, 20s));
  EXPECT_EQ(stopped.get(), DetachOutcome::Detached);
  // Even a detached session sends Ended last. It may arrive after stop_session has returned, hence
  // the wait.
  ASSERT_TRUE(
      eventually([&] { return !events.all().empty() && std::holds_alternative<ev::Ended>(events.all().back()); }));
  EXPECT_NE(log.all().find("[натив-голос] room.close timed out — cleanup unconfirmed"), std::string::npos);
  EXPECT_NE(log.all().find("[натив-голос] session cleanup unconfirmed"), std::string::npos);
  EXPECT_NE(log.all().find("[натив-голос] чистое завершение за 5000 мс не подтверждено — новый захват заблокирован"),
            std::string::npos);
  session->reset();
  // Dropping the session frees nothing this time, because its cleanup was not confirmed.
  EXPECT_FALSE(physical_admission::claim());
}

TEST_F(SessionStart, RequestStopThenStopWaitsOnlyForTheThread) {
  auto session = start();
  ASSERT_TRUE(session) << session.error();
  // Returns without waiting, yet the capture is silenced and new commands are refused from here
  // on.
  request_stop(**session);
  EXPECT_TRUE(zeroed());
  EXPECT_EQ(quorin::native_voice::set_mic(*(*session)->commands, true).error(), "сеанс уже завершён");
  auto stopped = std::async(std::launch::async, [&] { return stop_session(**session, 5s); });
  ASSERT_TRUE(drive([&] { return ready(stopped); }, 10s, 10ms));
  // Clean rather than AlreadyGone: the earlier request did not count as the stop, so this call
  // still confirms the thread's end.
  EXPECT_EQ(stopped.get(), DetachOutcome::Clean);
}

TEST_F(SessionStart, IdleDeviceListingNeedsTheRuntimeGone) {
  auto listed = list_devices_idle(*platform);
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(listed->recording.at(0).id, "mic-1");
  EXPECT_EQ(listed->playout.at(0).name, "Колонки");
  // The listing gave the admission back, or this claim would fail. The claim made here is released
  // again so that the second listing can start.
  EXPECT_TRUE(physical_admission::claim());
  physical_admission::release();

  // The runtime now stays alive after the listing. Its end cannot be confirmed within the limit,
  // so the call fails and keeps the admission, as a hung session does.
  platform->keep_runtime = true;
  auto f = std::async(std::launch::async, [&] { return list_devices_idle(*platform); });
  ASSERT_TRUE(drive([&] { return ready(f); }, 5s));
  EXPECT_EQ(f.get().error(), "NATIVE_VOICE_PHYSICAL_UNCONFIRMED");
  EXPECT_FALSE(physical_admission::claim());
}

}  // namespace
