// How starts and stops settle: raise numbers, the stop's generation, the cancel flag of a raise
// that is joining, the permits of the blocking jobs, and a stop that is never refused nor held up by a raise.
#include "tests/native_voice_shell/fixture.h"

#include "src/native_voice/glue/jobs.h"

namespace voice_shell_test {
namespace {

using VoiceRaise = VoiceShell;
using quorin::голос_натив::Running;
using quorin::голос_натив::Starting;

glue::StartRequest raise(shell::App& app, const std::shared_ptr<ГолосНатив>& voice, std::uint64_t number,
                         std::shared_ptr<nv::SessionPlatform> platform) {
  glue::StartRequest request;
  request.app = &app;
  request.window = "main";
  request.session = number;
  request.generation = voice->start_generation->load();
  request.args.url = "wss://localhost/";
  request.args.token = "a.b.c";
  request.voice = voice;
  request.platform = std::move(platform);
  return request;
}

TEST_F(VoiceRaise, StartsFourAndFiveSettleFiveThenFour) {
  auto v = voice();
  v->session_counter->store(5);
  auto five = glue::start_session(raise(*host, v, 5, platform));
  ASSERT_TRUE(five) << five.error();
  EXPECT_EQ(five->session, 5U);
  EXPECT_EQ(glue::start_session(raise(*host, v, 4, platform)).error(), "подъём обогнан более поздним");
  EXPECT_EQ(running_number(*v), 5U) << "session 5 is left alone";
  // The same through the command: a start drawn before 5 was admitted gives up before its job.
  EXPECT_EQ(glue::stop_session({4, 5, v}), nv::DetachOutcome::AlreadyGone) << "a stop of 4 leaves 5";
  EXPECT_EQ(glue::stop_session({std::nullopt, 4, v}), nv::DetachOutcome::AlreadyGone) << "a limit below 5 too";
  EXPECT_EQ(running_number(*v), 5U);
  EXPECT_EQ(call("native_voice_stop", {{"session", 5}}).value, "Clean");
}

TEST_F(VoiceRaise, AStartAfterAStopOfAnySessionIsRefusedAndTouchesNothing) {
  auto v = voice();
  auto request = raise(*host, v, 1, platform);
  EXPECT_EQ(call("native_voice_stop", {{"session", nullptr}}).value, "AlreadyGone");
  EXPECT_EQ(glue::start_session(std::move(request)).error(), "подъём отменён остановкой");
  EXPECT_FALSE(platform->facade_entered.load());
  EXPECT_EQ(v->raise_mark->load(), 0U);
}

TEST_F(VoiceRaise, ARaiseWhileOneRunsStopsTheOldOneFirst) {
  auto v = voice();
  auto first = call("native_voice_start", start_args());
  ASSERT_TRUE(first.ok) << first.value.dump();
  auto second = call("native_voice_start", start_args());
  ASSERT_TRUE(second.ok) << second.value.dump();
  EXPECT_EQ(second.value["session"], 2);
  EXPECT_EQ(running_number(*v), 2U);
  EXPECT_EQ(outcome("native_voice_set_mic", {{"session", 1}, {"enabled", true}}), "сеанс сменился");
  EXPECT_EQ(call("native_voice_stop", {{"session", nullptr}}).value, "Clean");
}

TEST_F(VoiceRaise, AStopWithoutANumberDuringARaiseCancelsIt) {
  platform->facade_blocked = true;
  auto start = begin("native_voice_start", start_args());
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!platform->facade_entered.load() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(platform->facade_entered.load());
  EXPECT_EQ(outcome("native_voice_start", start_args()), "native voice blocking capacity exhausted")
      << "one raise job at a time";
  EXPECT_EQ(outcome("native_voice_devices"), "native session is starting");
  EXPECT_EQ(outcome("native_voice_set_mic", {{"session", 1}, {"enabled", true}}), "сеанс сменился");
  decltype(Starting::cancel) cancel;
  {
    auto v = voice();
    std::lock_guard guard(v->slot->lock);
    auto* starting = std::get_if<Starting>(&v->slot->state);
    ASSERT_TRUE(starting);
    cancel = starting->cancel;
  }
  // The stop's job may take the raise out of the slot at once, so the raise's own flag is what is read.
  auto stop = begin("native_voice_stop", {{"session", nullptr}});
  const auto asked = std::chrono::steady_clock::now() + 20s;
  while (!cancel->load() && std::chrono::steady_clock::now() < asked) host->run_pending();
  EXPECT_TRUE(cancel->load()) << "the stop's first half cancels the raise";
  EXPECT_EQ(wait(stop, 20s).value, "AlreadyGone") << "the stop answers while the raise is still held up";
  platform->release_facade();
  auto raised = wait(start);
  EXPECT_FALSE(raised.ok);
  const auto text = raised.value.get<std::string>();
  EXPECT_TRUE(text.starts_with("NATIVE_VOICE_CLOSED:") || text == "вход отменён") << text;
  EXPECT_FALSE(running_number(*voice()));
}

TEST_F(VoiceRaise, AThirdStatisticsRequestFindsNoBlockingCapacity) {
  ASSERT_TRUE(call("native_voice_start", start_args()).ok);
  auto permits = voice()->permits->stats;
  auto one = permits->try_take();
  auto two = permits->try_take();
  ASSERT_TRUE(one && two) << "two requests in flight";
  EXPECT_EQ(outcome("native_voice_stats", {{"session", 1}}), "native voice blocking capacity exhausted");
  one.reset();
  EXPECT_EQ(outcome("native_voice_stats", {{"session", 1}}), "ok");
  EXPECT_EQ(permits->available(), 1) << "the job gave its permit back";
  EXPECT_EQ(call("native_voice_stop", {{"session", 1}}).value, "Clean");
}

TEST_F(VoiceRaise, AStopWhileOthersHoldEveryStopThreadStillActsAndAnswersAnOutcome) {
  auto v = voice();
  auto one = v->permits->stop->try_take();
  auto two = v->permits->stop->try_take();
  ASSERT_TRUE(one && two) << "two stops under way";
  EXPECT_EQ(call("native_voice_stop", {{"session", nullptr}}).value, "AlreadyGone") << "nothing to stop";
  ASSERT_TRUE(call("native_voice_start", start_args()).ok);
  const auto generation = v->start_generation->load();
  EXPECT_EQ(call("native_voice_stop", {{"session", nullptr}}).value, "Detached")
      << "asked to stop, its end not confirmed";
  EXPECT_EQ(v->start_generation->load(), generation + 1);
  {
    std::lock_guard guard(v->slot->lock);
    EXPECT_TRUE(std::get<Running>(v->slot->state).handle->commands->closing()) << "the session was asked to stop";
  }
  one.reset();
  two.reset();
  EXPECT_EQ(call("native_voice_stop", {{"session", nullptr}}).value, "Clean");
}

}  // namespace
}  // namespace voice_shell_test
