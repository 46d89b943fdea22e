#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "src/lib/commands/registry.h"
#include "src/net_probe/commands.h"
#include "tests/commands/probe.h"

namespace quorin::net_probe {
namespace {

using namespace std::chrono_literals;
using commands::testing::make_call;
using shell::Json;

struct Diagnose {
  Diagnose() {
    register_commands(registry, {.probe =
                                     [this](const std::string& version) {
                                       ++probes;
                                       return records::Diagnosis{
                                           .host = "quoval.test", .version = version, .layers = {}};
                                     },
                                 .now = [this] { return std::chrono::steady_clock::time_point{} + clock; },
                                 .version = "0.9.1"});
  }
  shell::Reply call(const std::string& window = "main") {
    auto made = make_call("diagnose", Json::object(), window);
    registry.table(commands::Dispatcher::main).find("diagnose")->operator()(made.invocation);
    auto answer = made.wait();
    EXPECT_TRUE(answer);
    return answer ? answer->reply : shell::Reply{false, "no answer"};
  }

  commands::Registry registry;
  std::chrono::milliseconds clock{1'000'000};
  std::atomic<int> probes{0};
};

TEST(DiagnoseCommand, TheMainWindowAndTheOfflineScreenGetTheDiagnosis) {
  Diagnose diagnose;
  auto reply = diagnose.call("offline");
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.value, Json::parse(R"({"host":"quoval.test","version":"0.9.1","layers":[]})"));
  diagnose.clock += 2s;
  EXPECT_TRUE(diagnose.call("main").ok);
}

TEST(DiagnoseCommand, OtherWindowsAreRefusedWithoutUsingTheAllowance) {
  Diagnose diagnose;
  for (const char* window : {"login", "overlay", "screen-viewer", "Main"}) {
    auto reply = diagnose.call(window);
    EXPECT_FALSE(reply.ok) << window;
    EXPECT_EQ(reply.value, "не для этого окна") << window;
  }
  EXPECT_TRUE(diagnose.call("main").ok);
  EXPECT_EQ(diagnose.probes, 1);
}

TEST(DiagnoseCommand, OneDiagnosisInTwoWholeSecondsAndRefusalsDoNotMoveTheInstant) {
  Diagnose diagnose;
  struct Step {
    std::chrono::milliseconds at;
    bool accepted;
  };
  const Step steps[] = {{0ms, true},     {1900ms, false}, {2000ms, true},  {3000ms, false},
                        {3999ms, false}, {4000ms, true},  {5999ms, false}, {6000ms, true}};
  const auto start = diagnose.clock;
  for (const auto& [at, accepted] : steps) {
    diagnose.clock = start + at;
    auto reply = diagnose.call();
    EXPECT_EQ(reply.ok, accepted) << at.count();
    if (!accepted) {
      EXPECT_EQ(reply.value, "слишком часто") << at.count();
    }
  }
  EXPECT_EQ(diagnose.probes, 4);
}

TEST(DiagnoseCommand, AProbeThatFailsIsRefusedWithItsReason) {
  commands::Registry registry;
  register_commands(registry,
                    {.probe = [](const std::string&) -> records::Diagnosis { throw std::runtime_error("сломалось"); },
                     .now = [] { return std::chrono::steady_clock::now(); },
                     .version = "1"});
  auto made = make_call("diagnose", Json::object(), "main");
  registry.table(commands::Dispatcher::main).find("diagnose")->operator()(made.invocation);
  auto answer = made.wait();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->reply.ok);
  EXPECT_EQ(answer->reply.value, "сломалось");
}

}  // namespace
}  // namespace quorin::net_probe
