#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "src/lib/commands/registry.h"
#include "src/spellcheck/commands.h"
#include "tests/commands/probe.h"
#include "tests/support/scratch_home.h"

namespace quorin::spellcheck {
namespace {

using namespace std::chrono_literals;
using commands::testing::make_call;
using shell::Json;

const Json neutral = Json::parse(R"({"available":false,"misspelled":false,"suggestions":[]})");

// A worker the test plays itself: requests arrive on `requests`, and are answered or left hanging.
struct PlayedWorker {
  PlayedWorker() {
    auto [sender, receiver] = channel::make<Request>();
    link = std::make_shared<const WorkerLink>(std::move(sender));
    requests.emplace(std::move(receiver));
  }
  std::optional<Request> next(std::chrono::milliseconds limit = 5s) { return requests->receive(limit); }

  std::optional<WorkerSender> link;
  std::optional<channel::Receiver<Request>> requests;
  std::atomic<int> asked{0};
};

using Now = std::function<std::chrono::steady_clock::time_point()>;

struct Commands {
  explicit Commands(PlayedWorker& worker, std::chrono::milliseconds wait = kReplyWait,
                    Now now = std::chrono::steady_clock::now) {
    register_commands(registry, {.worker =
                                     [&worker] {
                                       ++worker.asked;
                                       return worker.link;
                                     },
                                 .wait = wait,
                                 .now = std::move(now)});
  }
  shell::Reply call(const std::string& command, Json args) {
    auto made = make_call(command, std::move(args));
    registry.table(commands::Dispatcher::main).find(command)->operator()(made.invocation);
    auto answer = made.wait();
    EXPECT_TRUE(answer) << command;
    return answer ? answer->reply : shell::Reply{false, "no answer"};
  }
  commands::Registry registry;
};

TEST(SpellcheckCommands, WordsAndTagsNotWorthAskingGetTheNeutralAnswerWithoutTheWorker) {
  PlayedWorker worker;
  Commands bodies(worker);
  const std::string long_text(10 * 1024, 'a');
  const std::vector<std::pair<std::string, Json>> cases{
      {"", Json::array({"ru-RU"})},
      {std::string(65, 'a'), Json::array({"ru-RU"})},
      {"abc1", Json::array({"ru-RU"})},
      {"a b", Json::array({"ru-RU"})},
      {"-abc", Json::array({"ru-RU"})},
      {"abc-", Json::array({"ru-RU"})},
      {"ab\x07"
       "c",
       Json::array({"ru-RU"})},
      {"ab\nc", Json::array({"ru-RU"})},
      {long_text, Json::array({"ru-RU"})},
      {"слово", Json::array()},
      {"слово", Json::array({"ru_RU", "en--US", "en-abcdefghi", std::string(36, 'a')})},
      {"слово", Json::array({"en-x-private"})},
  };
  for (const auto& [word, langs] : cases) {
    EXPECT_EQ(bodies.call("spellcheck_word", {{"word", word}, {"langs", langs}}).value, neutral) << word;
    EXPECT_EQ(bodies.call("spellcheck_add", {{"word", word}, {"langs", langs}}).value, Json(false)) << word;
  }
  // Ill-formed UTF-8 cannot travel as JSON text; the shell hands it over as bytes in a string.
  Json bad = {{"word", std::string("\xd0\xbf\xff")}, {"langs", Json::array({"ru-RU"})}};
  EXPECT_EQ(bodies.call("spellcheck_word", bad).value, neutral);
  EXPECT_EQ(worker.asked, 0);
  EXPECT_FALSE(worker.next(0ms));
}

TEST(SpellcheckCommands, MissingOrMistypedArgumentsAreRefused) {
  PlayedWorker worker;
  Commands bodies(worker);
  auto no_word = bodies.call("spellcheck_word", {{"langs", Json::array({"ru-RU"})}});
  EXPECT_FALSE(no_word.ok);
  EXPECT_NE(no_word.value.get<std::string>().find("word"), std::string::npos);
  auto bad_langs = bodies.call("spellcheck_add", {{"word", "слово"}, {"langs", "ru-RU"}});
  EXPECT_FALSE(bad_langs.ok);
  EXPECT_NE(bad_langs.value.get<std::string>().find("langs"), std::string::npos);
}

TEST(SpellcheckCommands, SixOfEightValidTagsReachTheWorkerWithTheWord) {
  PlayedWorker worker;
  Commands bodies(worker);
  std::jthread answering([&] {
    auto request = worker.next();
    ASSERT_TRUE(request);
    auto* check = std::get_if<CheckRequest>(&*request);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->word, "слво");
    EXPECT_EQ(check->langs, (std::vector<std::string>{"ru-RU", "en", "de", "fr", "es", "it"}));
    check->reply->set_value({.suggestions = {"слово"}, .available = true, .misspelled = true});
  });
  auto reply = bodies.call("spellcheck_word",
                           {{"word", "слво"}, {"langs", {"ru-RU", "en_GB", "en", "de", "fr", "es", "it", "pl", "uk"}}});
  EXPECT_EQ(reply.value, Json::parse(R"({"available":true,"misspelled":true,"suggestions":["слово"]})"));
}

TEST(SpellcheckCommands, AHungWorkerGivesTheNeutralAnswerAfterTwoSeconds) {
  PlayedWorker worker;
  Commands bodies(worker);
  for (const char* command : {"spellcheck_word", "spellcheck_add"}) {
    const auto start = std::chrono::steady_clock::now();
    auto made = make_call(command, Json{{"word", "слово"}, {"langs", {"ru-RU"}}});
    bodies.registry.table(commands::Dispatcher::main).find(command)->operator()(made.invocation);
    auto request = worker.next();  // taken and never answered
    ASSERT_TRUE(request);
    ASSERT_EQ(made.answer.wait_for(30s), std::future_status::ready);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(made.answer.get().reply.value, std::string(command) == "spellcheck_add" ? Json(false) : neutral);
    EXPECT_GE(waited, kReplyWait) << command;
  }
}

// The clock reads the request's time first; the pool takes the job up `queued` later.
Now queued_for(std::chrono::milliseconds queued) {
  auto reads = std::make_shared<std::atomic<int>>(0);
  return [reads, queued] {
    const std::chrono::steady_clock::time_point start{};
    return reads->fetch_add(1) == 0 ? start : start + queued;
  };
}

TEST(SpellcheckCommands, TheTwoSecondsCountFromTheRequestNotFromThePool) {
  for (const char* command : {"spellcheck_word", "spellcheck_add"}) {
    PlayedWorker worker;
    Commands bodies(worker, kReplyWait, queued_for(2500ms));
    // A worker that would answer at once is not asked: the page's wait is over.
    std::jthread answering([&](std::stop_token stop) {
      while (!stop.stop_requested()) {
        auto request = worker.next(10ms);
        if (!request) continue;
        if (auto* check = std::get_if<CheckRequest>(&*request))
          check->reply->set_value({.suggestions = {}, .available = true, .misspelled = false});
        if (auto* add = std::get_if<AddRequest>(&*request)) add->reply->set_value(true);
      }
    });
    auto reply = bodies.call(command, {{"word", "слово"}, {"langs", {"ru-RU"}}});
    EXPECT_EQ(reply.value, std::string(command) == "spellcheck_add" ? Json(false) : neutral) << command;
  }
  PlayedWorker worker;
  Commands bodies(worker, kReplyWait, queued_for(1500ms));
  std::jthread answering([&] {
    auto request = worker.next();
    ASSERT_TRUE(request);
    std::get<CheckRequest>(*request).reply->set_value({.suggestions = {}, .available = true, .misspelled = false});
  });
  EXPECT_EQ(bodies.call("spellcheck_word", {{"word", "слово"}, {"langs", {"ru-RU"}}}).value,
            Json::parse(R"({"available":true,"misspelled":false,"suggestions":[]})"));
}

TEST(SpellcheckCommands, AWorkerThatCouldNotStartGivesTheNeutralAnswer) {
  commands::Registry registry;
  register_commands(registry, {.worker = [] { return std::optional<WorkerSender>(); }, .wait = kReplyWait});
  auto made = make_call("spellcheck_add", Json{{"word", "слово"}, {"langs", {"ru-RU"}}});
  registry.table(commands::Dispatcher::main).find("spellcheck_add")->operator()(made.invocation);
  auto answer = made.wait();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->reply.value, Json(false));
}

TEST(SpellcheckCommands, TheFirstRequestStartsTheProgramsWorkerOnce) {
  quorin::testing::ScratchHome home;
  commands::Registry registry;
  // The program's own worker; loading two dictionaries under the sanitizers on a loaded machine can
  // outlast the program's two-second wait, which the hung-worker test above proves.
  register_commands(registry, {.worker = ensure_worker, .wait = 60s});
  auto made = make_call("spellcheck_word", Json{{"word", "превет"}, {"langs", {"ru", "en-US"}}});
  registry.table(commands::Dispatcher::main).find("spellcheck_word")->operator()(made.invocation);
  ASSERT_EQ(made.answer.wait_for(60s), std::future_status::ready);
  const auto verdict = made.answer.get().reply.value;
  EXPECT_EQ(verdict["available"], true);
  EXPECT_EQ(verdict["misspelled"], true);
  EXPECT_FALSE(verdict["suggestions"].empty());
  EXPECT_EQ(ensure_worker(), ensure_worker());
}

}  // namespace
}  // namespace quorin::spellcheck
