/*
 * Checks how a command body's result gets back to the caller on each of four paths, and how the
 * runtime behind them starts and stops. at_once runs and answers on the calling thread; posted
 * runs the body there but answers from a worker; two_stage refuses at once or leaves the answer to
 * a second stage on a worker; task does even the decoding on a worker. The tests tell these apart
 * by thread ids and by whether a reply is there as soon as the call returns. The Runtime tests
 * build their own instances, mostly because they stop them.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/lib/commands/reply.h"
#include "tests/commands/probe.h"

namespace quorin::commands {
namespace {

using namespace std::chrono_literals;
using testing::make_call;

std::string thread_name() {
  // On Linux a thread name is at most 15 characters plus the null, which is just what this buffer
  // holds; quorin-block-0 needs 14 of them.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

class ReplyPaths : public ::testing::Test {
 protected:
  ReplyPaths()
      : runtime({2, 2, [this](std::string_view failure) {
                   // A failure is reported from a runtime thread while heard reads on the test's
                   // thread, hence the lock. The view is copied into a string, so the list does
                   // not depend on how long the runtime keeps the text.
                   std::lock_guard lock(mutex);
                   reports.emplace_back(failure);
                 }}) {
    EXPECT_TRUE(runtime.start());
  }

  // Hands out a copy, so the caller can compare it after the lock is released, even if a worker
  // adds another report.
  std::vector<std::string> heard() {
    std::lock_guard lock(mutex);
    return reports;
  }

  // The mutex and the list stand before the runtime because members are destroyed in reverse
  // order: they exist before its threads can report and are still there while it shuts down.
  std::mutex mutex;
  std::vector<std::string> reports;
  Runtime runtime;
  // The fixture is built on the thread that then runs the test body, so this id stands for the
  // thread that makes the calls.
  const std::thread::id loop = std::this_thread::get_id();
};

// A body that reads `enabled` and answers it.
Outcome echo_enabled(shell::Invocation& call) {
  auto enabled = arguments(call).flag("enabled");
  // A missing or mistyped flag becomes a refusal with the decoder's text, so this one body serves
  // both the accepted and the refused cases.
  if (!enabled) return records::fail(enabled.error());
  return Json(*enabled);
}

TEST_F(ReplyPaths, AtOnceAnswersBeforeTheGlueReturns) {
  auto call = make_call("native_voice_supported", Json{{"enabled", true}});
  at_once(call.invocation, echo_enabled);
  ASSERT_TRUE(call.answered_now());
  // wait takes the answer out of the future and works once per call, so the result is kept to
  // check both value and thread.
  auto answer = call.wait();
  EXPECT_EQ(answer->reply.value, true);
  EXPECT_EQ(answer->thread, loop);

  auto refused = make_call("native_voice_supported", Json::object());
  at_once(refused.invocation, echo_enabled);
  ASSERT_TRUE(refused.answered_now());
  auto refusal = refused.wait();
  EXPECT_FALSE(refusal->reply.ok);
  EXPECT_EQ(refusal->reply.value,
            "invalid args `enabled` for command `native_voice_supported`: command native_voice_supported missing "
            "required key enabled");
}

TEST_F(ReplyPaths, PostedRunsTheBodyInsideTheCallAndDeliversFromAWorker) {
  // The body's verdict must not change the threads: a refusal is delivered by a worker as well.
  // With refuse off the reply is the value false with ok true, so a false value must not be taken
  // for a failure.
  for (bool refuse : {false, true}) {
    std::thread::id body_thread;
    auto call = make_call("native_voice_set_mic", Json{{"enabled", false}});
    posted(runtime, call.invocation, [&](shell::Invocation& invocation) -> Outcome {
      // A plain variable is enough here, since the body has finished by the time posted returns
      // and only the delivery is left to the worker.
      body_thread = std::this_thread::get_id();
      if (refuse) return records::fail("не для этого окна");
      return echo_enabled(invocation);
    });
    EXPECT_EQ(body_thread, loop);
    auto answer = call.wait();
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->thread, loop);
    EXPECT_EQ(answer->reply.ok, !refuse);
    EXPECT_EQ(answer->reply.value, refuse ? Json("не для этого окна") : Json(false));
  }
}

TEST_F(ReplyPaths, TwoStageRefusesAtOnceOrAnswersFromTheSecondStage) {
  std::atomic<int> second_stages{0};
  const auto first_stage = [&](shell::Invocation& call) -> Read<SecondStage> {
    auto session = arguments(call).optional_u64("session");
    if (!session) return records::fail(session.error());
    // The decoded value is itself optional: 0 is refused, while an absent session differs from 0
    // and would go on to the second stage.
    if (*session == 0u) return records::fail("сеанс сменился");
    return SecondStage([&]() -> Outcome {
      // Raised on a worker and read on the test's thread, so the counter is atomic. The wait for
      // the third call also keeps the counter, captured by reference, alive until this stage has
      // run.
      ++second_stages;
      // rfind with position 0 can match only at the start, so this asks whether the name begins
      // with quorin-rt-, whatever follows.
      EXPECT_EQ(thread_name().rfind("quorin-rt-", 0), 0u);
      return Json("Clean");
    });
  };

  auto refused = make_call("native_voice_stop", Json{{"session", 0}});
  two_stage(runtime, refused.invocation, first_stage);
  ASSERT_TRUE(refused.answered_now());
  auto refusal = refused.wait();
  EXPECT_EQ(refusal->thread, loop);
  EXPECT_EQ(refusal->reply.value, "сеанс сменился");

  // The text "1" is not converted to a number, so decoding fails in the first stage and the
  // refusal is there at once.
  auto bad = make_call("native_voice_stop", Json{{"session", "1"}});
  two_stage(runtime, bad.invocation, first_stage);
  ASSERT_TRUE(bad.answered_now());
  EXPECT_EQ(bad.wait()->reply.value,
            "invalid args `session` for command `native_voice_stop`: invalid type: string \"1\", expected u64");

  auto call = make_call("native_voice_stop", Json{{"session", 4}});
  two_stage(runtime, call.invocation, first_stage);
  auto answer = call.wait();
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->thread, loop);
  EXPECT_EQ(answer->reply.value, "Clean");
  // One out of three calls: the two refusals must not have started a second stage.
  EXPECT_EQ(second_stages.load(), 1);
}

TEST_F(ReplyPaths, TaskDecodesInsideTheTask) {
  std::promise<std::thread::id> decoded_on;
  auto call = make_call("spellcheck_word", Json{{"word", "привет"}});
  task(runtime, call.invocation, [&](shell::Invocation& invocation) -> Outcome {
    // A promise rather than a plain variable, because this body runs on another thread and may
    // still be running when task returns.
    decoded_on.set_value(std::this_thread::get_id());
    auto word = arguments(invocation).text("word");
    if (!word) return records::fail(word.error());
    return Json(*word + "?");
  });
  // The whole call moved into the task.
  EXPECT_TRUE(std::holds_alternative<Json>(call.invocation.body));
  auto answer = call.wait();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->reply.value, "привет?");
  EXPECT_NE(decoded_on.get_future().get(), loop);
  EXPECT_NE(answer->thread, loop);
}

TEST_F(ReplyPaths, ABlockedTaskDoesNotHoldTheLoop) {
  std::promise<void> release;
  // The task holds its own copy of the shared future. If an assertion below left the test early,
  // destroying the promise would make that future ready with a broken promise error, so the worker
  // would still wake up.
  auto released = release.get_future().share();
  auto blocked = make_call("native_voice_stats", Json::object());
  task(runtime, blocked.invocation, [released](shell::Invocation&) -> Outcome {
    released.wait();
    return Json();
  });
  // The loop goes on serving calls while the task waits.
  for (int i = 0; i < 3; ++i) {
    auto call = make_call("native_voice_alive", Json{{"enabled", true}});
    at_once(call.invocation, echo_enabled);
    EXPECT_TRUE(call.answered_now());
    auto quick = make_call("native_voice_set_gate", Json{{"enabled", true}});
    // Unlike at_once, posted needs a free worker for its delivery, so this succeeds only while the
    // blocked task holds one of several.
    posted(runtime, quick.invocation, echo_enabled);
    ASSERT_TRUE(quick.wait()) << "a second worker still answers";
  }
  EXPECT_FALSE(blocked.answered_now());
  release.set_value();
  auto answer = blocked.wait();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->reply.value, nullptr);
}

TEST_F(ReplyPaths, AFailureEscapingATaskIsAnsweredAndReported) {
  auto call = make_call("diagnose", Json::object());
  task(runtime, call.invocation, [](shell::Invocation&) -> Outcome { throw std::runtime_error("boom"); });
  auto answer = call.wait();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->reply.ok);
  // The caller gets the command's name in front of the exception text, while the failure callback
  // gets the bare text.
  EXPECT_EQ(answer->reply.value, "Command diagnose failed: boom");
  // The runtime heard it after the answer went; give its report a moment.
  for (int i = 0; i < 500 && heard().empty(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(heard(), std::vector<std::string>{"boom"});

  // The worker lived on.
  auto next = make_call("native_voice_set_gate", Json{{"enabled", true}});
  posted(runtime, next.invocation, echo_enabled);
  ASSERT_TRUE(next.wait());
}

TEST_F(ReplyPaths, CallingWindowMustBeAWindowsOwnWebview) {
  auto call = make_call("native_voice_supported", Json::object());
  EXPECT_EQ(*calling_window(call.invocation), "main");
  call.invocation.webview = "embedded";
  EXPECT_EQ(calling_window(call.invocation).error(), "current webview is not a WebviewWindow");
  // Two empty labels are equal but name no window, so equality alone does not make a call
  // acceptable.
  call.invocation.webview = call.invocation.window = "";
  EXPECT_EQ(calling_window(call.invocation).error(), "current webview is not a WebviewWindow");
}

TEST(Runtime, BlockingWorkRunsOnItsOwnPool) {
  Runtime runtime({1, 1, nullptr});
  ASSERT_TRUE(runtime.start());
  std::promise<std::string> name;
  ASSERT_TRUE(runtime.spawn_blocking([&] { name.set_value(thread_name()); }));
  // get waits until the work has set the name. The prefix tells the pools apart: a second stage in
  // the test above runs under quorin-rt- instead.
  EXPECT_EQ(name.get_future().get(), "quorin-block-0");
  EXPECT_TRUE(runtime.stop(2s));
}

TEST(Runtime, StopsWithinItsLimitAndThenRefusesTasks) {
  Runtime runtime({2, 1, nullptr});
  EXPECT_FALSE(runtime.spawn([] {})) << "not started";
  ASSERT_TRUE(runtime.start());
  std::atomic<int> ran{0};
  // Some of these can still be queued when stop is called, and the count of 20 shows that stop
  // lets them run instead of dropping them.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(runtime.spawn([&] { ++ran; }));
  EXPECT_TRUE(runtime.stop(5s));
  EXPECT_EQ(ran.load(), 20) << "queued tasks finish before the stop";
  EXPECT_FALSE(runtime.spawn([&] { ++ran; }));
  EXPECT_FALSE(runtime.spawn_blocking([&] { ++ran; }));

  auto call = make_call("diagnose", Json::object());
  // The work can no longer be queued, but the caller must still hear something: the runtime's
  // refusal becomes the answer, and the body, which would say true, does not run.
  task(runtime, call.invocation, [](shell::Invocation&) -> Outcome { return Json(true); });
  auto answer = call.wait();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->reply.value, "Command diagnose failed: the command runtime has stopped");
}

TEST(Runtime, AnIdleRuntimeIsAConfirmedStopEvenAtAZeroLimit) {
  Runtime runtime({2, 4, nullptr});
  ASSERT_TRUE(runtime.start());
  // With a limit of zero, stop has to judge by the work still running and not by whether its time
  // is used up.
  EXPECT_TRUE(runtime.stop(0ms));
  EXPECT_TRUE(runtime.stop(0ms)) << "a second stop answers what the first found";
}

TEST(Runtime, AStopPastItsLimitIsReportedUnconfirmed) {
  // Both promises live outside the inner block, since the work left behind outlives the runtime
  // and still writes to finished through a reference.
  std::promise<void> release, finished;
  auto released = release.get_future().share();
  {
    Runtime runtime({1, 1, nullptr});
    ASSERT_TRUE(runtime.start());
    ASSERT_TRUE(runtime.spawn_blocking([released, &finished] {
      released.wait();
      finished.set_value();
    }));
    const auto before = std::chrono::steady_clock::now();
    // The work waits for release, which comes only after the block, so stop has to give up.
    // Leaving the block then destroys the runtime with that thread still busy: a destructor that
    // joined it would keep release.set_value from ever being reached.
    EXPECT_FALSE(runtime.stop(100ms));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  }
  // The left thread ends by itself once its work does.
  release.set_value();
  // The wait also keeps finished in place until the left thread has used it.
  EXPECT_EQ(finished.get_future().wait_for(5s), std::future_status::ready);
}

}  // namespace
}  // namespace quorin::commands
