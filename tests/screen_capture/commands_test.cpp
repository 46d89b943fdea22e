#include <gtest/gtest.h>
#include <unistd.h>

#include <future>

#include "platform/capture/simulation.h"
#include "src/screen_capture/command_steps.h"
#include "src/screen_capture/gate.h"
#include "src/screen_capture/reset.h"
#include "tests/screen_capture/command_host.h"

namespace quorin::screen_capture {
namespace {

using namespace hosted;

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    clock::use_virtual();
    self.emplace();
    self->enter();
    commands_host.emplace(simulated_platform(sim));
    sim->add_monitor(1, {64, 36}, 30);
  }
  void TearDown() override {
    commands_host.reset();
    self.reset();
    clock::use_real();
  }

  std::shared_ptr<ScreenSlot> slot() { return commands_host->slot(); }
  std::shared_ptr<PageQueue> queue() { return commands_host->queue(); }
  std::future<shell::Reply> send(const std::string& command, Json args) { return commands_host->send(command, args); }
  shell::Reply wait(std::future<shell::Reply>& reply) { return commands_host->wait(reply); }
  shell::Reply call(const std::string& command, Json args, const std::string& window = "main") {
    return commands_host->call(command, std::move(args), window);
  }
  static Json start_args(const std::string& id = "screen:1", Json extra = Json::object()) {
    return CommandHost::start_args(id, std::move(extra));
  }
  void pass(clock::Duration d) { commands_host->pass(d); }
  std::vector<shell::Bytes> frames() { return commands_host->frames(); }
  std::size_t page_ended_events() { return commands_host->page_ended_events(); }
  // Holds the virtual clock until a start is inside the slot's claim.
  void until_claim_holds_the_slot() {
    for (int i = 0; i < 5000; ++i) {
      if (!slot()->lock.try_lock()) return;
      slot()->lock.unlock();
      usleep(1000);
    }
    FAIL() << "no start took the slot";
  }

  std::optional<clock::Participant> self;
  std::shared_ptr<capture::Simulation> sim = std::make_shared<capture::Simulation>();
  std::optional<CommandHost> commands_host;
};

TEST_F(Commands, OnlyTheMainWindowIsServed) {
  const std::pair<const char*, Json> calls[] = {
      {"screen_capture_supported", Json::object()}, {"screen_capture_start", start_args()},
      {"screen_capture_stop", Json::object()},      {"screen_capture_ack", Json{{"parsed", 1}}},
      {"screen_capture_alive", Json::object()},     {"screen_capture_stats", Json::object()},
  };
  for (const auto& [command, args] : calls)
    expect_reply(call(command, args, "other"), refused(kNotThisWindow), command);
  EXPECT_EQ(capture_slot::current_generation(slot()->gate), 0u) << "nothing was touched";
  expect_reply(call("screen_capture_supported", Json::object()), {true, Json(true)}, "supported");
  sim->set_unsupported("нет XShm");
  expect_reply(call("screen_capture_supported", Json::object()), {true, Json(false)}, "unsupported");
}

TEST_F(Commands, AStartAnswersItsSizeAndStreamsNumberedFrames) {
  expect_reply(call("screen_capture_start", start_args()), {true, Json::array({64, 36})}, "start");
  expect_reply(call("screen_capture_alive", Json::object()), {true, Json(true)}, "alive");
  pass(300ms);
  auto got = frames();
  ASSERT_GE(got.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    const auto& m = got[i];
    EXPECT_EQ(m[8] | m[9] << 8, static_cast<int>(i));
    EXPECT_EQ(m.size(), 28u + 64 * 36 + 64 * 18);
  }
  auto stats = call("screen_capture_stats", Json::object());
  ASSERT_TRUE(stats.ok);
  EXPECT_EQ(stats.value["идёт"], true) << stats.value.dump();
  EXPECT_EQ(stats.value["ширина"], 64);
  EXPECT_EQ(stats.value["высота"], 36);
  EXPECT_EQ(stats.value["путьУменьшения"], "точный");
  EXPECT_TRUE(stats.value["failure"].is_null());
  EXPECT_TRUE(stats.value["auditTiming"].is_null());
  expect_reply(call("screen_capture_stop", Json::object()), {true, Json()}, "stop");
  expect_reply(call("screen_capture_alive", Json::object()), {true, Json(false)}, "alive after stop");
}

TEST_F(Commands, AStopBeforeItsStartCancelsIt) {
  expect_reply(call("screen_capture_stop", Json{{"requestId", "r1"}}), {true, Json()}, "early stop");
  expect_reply(call("screen_capture_start", start_args("screen:1", {{"requestId", "r1"}})), refused(kStartCancelled),
               "late start");
  expect_reply(call("screen_capture_alive", Json::object()), {true, Json(false)}, "nothing runs");
  expect_reply(call("screen_capture_start", start_args("screen:1", {{"requestId", "r2"}})),
               {true, Json::array({64, 36})}, "another id");
  expect_reply(call("screen_capture_stop", Json{{"requestId", "r9"}}), {true, Json()}, "a stop for another id");
  expect_reply(call("screen_capture_alive", Json::object()), {true, Json(true)}, "leaves the capture running");
}

TEST_F(Commands, AliveAndStatsAreBusyWhileAStartHoldsTheSlot) {
  sim->silent_start(3s);
  auto start = send("screen_capture_start", start_args());
  until_claim_holds_the_slot();
  expect_reply(call("screen_capture_alive", Json::object()), refused(kBusy), "alive");
  expect_reply(call("screen_capture_stats", Json::object()), refused(kBusy), "stats");
  expect_reply(wait(start), {true, Json::array({64, 36})}, "the start ends");
}

TEST_F(Commands, AMainPageReloadDuringAStartFailsItAtItsGate) {
  sim->silent_start(3s);
  auto start = send("screen_capture_start", start_args("screen:1", {{"requestId", "old"}}));
  until_claim_holds_the_slot();
  screen_share::reset_on_page(*commands_host->host);
  expect_reply(wait(start), refused(kStartCancelled), "start");
  pass(1s);
  expect_reply(call("screen_capture_alive", Json::object()), {true, Json(false)}, "the slot ends empty");
  EXPECT_EQ(slot()->gate.cancelled, std::deque<std::string>{"old"});
}

TEST_F(Commands, APageThatNeverAcknowledgesGetsSixMessagesThenTheCaptureStops) {
  ASSERT_TRUE(call("screen_capture_start", start_args()).ok);
  pass(1s);
  auto stats = call("screen_capture_stats", Json::object());
  EXPECT_EQ(frames().size(), 6u);
  EXPECT_EQ(stats.value["вПолёте"], 6);
  EXPECT_GT(stats.value["придержано"].get<int>(), 10);
  pass(2s);
  EXPECT_EQ(call("screen_capture_stats", Json::object()).value["идёт"], false);
  EXPECT_EQ(frames().size(), 6u);
  ASSERT_TRUE(call("screen_capture_stop", Json::object()).ok);
  stats = call("screen_capture_stats", Json::object());
  EXPECT_EQ(stats.value["причинаСтопа"], "мост молчал");
  EXPECT_NEAR(stats.value["молчалМс"].get<double>(), 2000, 100);
}

TEST_F(Commands, AcknowledgementsOnlyRaiseTheParsedCount) {
  ASSERT_TRUE(call("screen_capture_start", start_args("screen:1", {{"requestId", "a"}})).ok);
  pass(1s);  // six messages go out before the queue is full
  expect_reply(call("screen_capture_ack", Json{{"parsed", 6}}), {true, Json()}, "6");
  expect_reply(call("screen_capture_ack", Json{{"parsed", 5}, {"requestId", "a"}}), {true, Json()}, "5");
  EXPECT_EQ(queue()->parsed.load(), 6u);
  expect_reply(call("screen_capture_ack", Json{{"parsed", 20}, {"requestId", "b"}}), {true, Json()}, "other id");
  EXPECT_EQ(queue()->parsed.load(), 6u);
  expect_reply(call("screen_capture_ack", Json{{"parsed", -1}}),
               refused("invalid args `parsed` for command `screen_capture_ack`: invalid value: integer `-1`, "
                       "expected u32"),
               "a negative count");
}

TEST_F(Commands, AnAcknowledgementAboveWhatWasSentIsRefusedAndCounted) {
  ASSERT_TRUE(call("screen_capture_start", start_args("screen:1", {{"requestId", "a"}})).ok);
  pass(1s);
  ASSERT_TRUE(call("screen_capture_ack", Json{{"parsed", 5}}).ok);
  // At most six in flight past the five parsed: twelve was never sent.
  for (std::uint32_t above : {12u, 4'000'000'000u}) {
    expect_reply(call("screen_capture_ack", Json{{"parsed", above}, {"requestId", "a"}}), refused(kAckAboveSent),
                 std::to_string(above));
  }
  EXPECT_EQ(queue()->parsed.load(), 5u);
  EXPECT_EQ(queue()->acks_above_sent.load(), 2u);
  EXPECT_LE(call("screen_capture_stats", Json::object()).value["вПолёте"].get<std::uint32_t>(), 6u);
}

TEST_F(Commands, ASilentPageLosesItsRequestAfterSixSecondsOnce) {
  const auto begun = clock::now();
  ASSERT_TRUE(call("screen_capture_start", start_args("screen:1", {{"requestId", "w"}, {"heartbeat", true}})).ok);
  std::optional<clock::Duration> ended_at;
  while (clock::now() - begun < 8s) {
    clock::sleep_for(10ms);
    commands_host->host->run_pending();
    if (!ended_at && page_ended_events() > 0) ended_at = clock::now() - begun;
  }
  ASSERT_TRUE(ended_at.has_value());
  EXPECT_GE(*ended_at, 6s);
  EXPECT_LE(*ended_at, 6200ms);
  EXPECT_EQ(page_ended_events(), 1u);
  expect_reply(call("screen_capture_alive", Json::object()), {true, Json(false)}, "released");
  expect_reply(call("screen_capture_start", start_args("screen:1", {{"requestId", "w"}})), refused(kStartCancelled),
               "the expired id is cancelled");
}

TEST_F(Commands, ARequestEndedForASilentPageKeepsTheStopsReasonAndTheSilence) {
  // No frame comes, so the queue never fills: the watch, not the delivery, ends the request.
  sim->first_frame_after(30s);
  ASSERT_TRUE(call("screen_capture_start", start_args("screen:1", {{"heartbeat", true}})).ok);
  pass(7s);
  ASSERT_EQ(page_ended_events(), 1u);
  const auto stats = call("screen_capture_stats", Json::object());
  EXPECT_EQ(stats.value["идёт"], false);
  EXPECT_EQ(stats.value["причинаСтопа"], "мост молчал");
  EXPECT_NEAR(stats.value["молчалМс"].get<double>(), 6000, 300);
  // The next run starts with no reason of its own.
  ASSERT_TRUE(call("screen_capture_start", start_args()).ok);
  ASSERT_TRUE(call("screen_capture_stop", Json::object()).ok);
  EXPECT_EQ(call("screen_capture_stats", Json::object()).value["причинаСтопа"], "не вставал");
}

TEST_F(Commands, APageThatAcknowledgesEveryFiveSecondsKeepsItsRequest) {
  ASSERT_TRUE(call("screen_capture_start", start_args("screen:1", {{"heartbeat", true}})).ok);
  for (int i = 0; i < 3; ++i) {
    pass(5s);
    ASSERT_TRUE(call("screen_capture_ack", Json{{"parsed", 0}}).ok);
  }
  EXPECT_EQ(page_ended_events(), 0u);
  ASSERT_TRUE(call("screen_capture_stop", Json::object()).ok);
  pass(7s);
  EXPECT_EQ(page_ended_events(), 0u) << "a stopped request's watch ends without a word";
}

TEST_F(Commands, AWatchThatOutlivesTheShellReachesNoShell) {
  ASSERT_TRUE(call("screen_capture_start", start_args("screen:1", {{"heartbeat", true}})).ok);
  // Held past the shell, as the watch holds it while it ends a silent request.
  auto held = slot();
  commands_host.reset();
  for (int i = 0; i < 80; ++i) clock::sleep_for(100ms);
  EXPECT_FALSE(held->worker.has_value()) << "the silent request is still ended";
}

TEST_F(Commands, BadInputGetsAClearText) {
  struct Case {
    const char* name;
    Json args;
    std::string text;
  } cases[] = {
      {"a kind of another case", start_args("Screen:1"), "чужой вид источника: Screen"},
      {"no number", start_args("screen:"), "в источнике нет числа: screen:"},
      {"an unknown monitor", start_args("screen:77"), "экран не отдался под захват: источника нет"},
      {"a window of nobody", start_args("window:-5"), kSourceClosed},
      {"a text for a number", Json{{"sourceId", "screen:1"}, {"maxSide", "big"}, {"fps", 30}, {"stream", "x"}},
       "invalid args `maxSide` for command `screen_capture_start`: invalid type: string \"big\", expected u32"},
      {"no stream", Json{{"sourceId", "screen:1"}, {"maxSide", 10}, {"fps", 30}},
       "invalid args `stream` for command `screen_capture_start`: command screen_capture_start missing required key "
       "stream"},
  };
  for (const auto& c : cases) expect_reply(call("screen_capture_start", c.args), refused(c.text), c.name);
  expect_reply(call("screen_capture_start", start_args("screen:1", {{"nativeShareRequestId", "s"}})),
               refused(kShareEnded), "a native share that does not run");
}

TEST_F(Commands, AnAcknowledgementOfFramesNeverSentStopsTheBridge) {
  ASSERT_TRUE(call("screen_capture_start", start_args()).ok);
  expect_reply(call("screen_capture_ack", Json{{"parsed", 1000}}), refused(kAckAboveSent), "1000");
  pass(3s);
  ASSERT_TRUE(call("screen_capture_stop", Json::object()).ok);
  EXPECT_EQ(call("screen_capture_stats", Json::object()).value["причинаСтопа"], "мост молчал");
}

TEST_F(Commands, AFailureIsReportedByTheStatistics) {
  ASSERT_TRUE(call("screen_capture_start", start_args()).ok);
  sim->close(1);
  pass(1s);
  auto stats = call("screen_capture_stats", Json::object());
  EXPECT_EQ(stats.value["идёт"], false);
  EXPECT_EQ(stats.value["failure"], (Json{{"code", "source-closed"}, {"message", "источник закрыт"}}));
}

}  // namespace
}  // namespace quorin::screen_capture
