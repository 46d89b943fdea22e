#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/shell/headless/headless_shell.h"
#include "src/app/idle_watch.h"

namespace quorin::idle_watch {
namespace {

using namespace std::chrono_literals;

class IdleWatch : public ::testing::Test {
 protected:
  IdleWatch() {
    host = std::make_unique<shell::headless::HeadlessShell>(shell::ShellSpec{});
    EXPECT_TRUE(host->start({}));
    EXPECT_TRUE(host->create_window({.label = "main", .url = "index.html"}));
    host->listen_in_page("main", "idle-system");
    host->listen_in_page("main", "system-idle");
  }
  std::vector<std::string> received(const std::string& event) {
    host->run_pending();
    std::vector<std::string> payloads;
    for (const auto& e : host->window("main")->received) {
      if (e.name == event) payloads.push_back(e.payload);
    }
    return payloads;
  }
  // Waits until `count` reports of "system-idle" have come, or a second has passed.
  std::vector<std::string> reports(std::size_t count) {
    for (int i = 0; i < 100; ++i) {
      auto got = received("system-idle");
      if (got.size() >= count) return got;
      std::this_thread::sleep_for(10ms);
    }
    return received("system-idle");
  }
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

TEST_F(IdleWatch, ThresholdListener) {
  Threshold threshold;
  struct Case {
    shell::Json payload;
    std::uint64_t expected;
  };
  const Case cases[] = {{29, 300},     {30, 30},    {3600, 3600},    {3601, 3600}, {"300", 3600},
                        {300.5, 3600}, {-40, 3600}, {nullptr, 3600}, {120, 120}};
  std::size_t sent = 0;
  for (const auto& c : cases) {
    host->emit_from_page("main", "idle-set-threshold", c.payload);
    on_set_threshold(*host, threshold, {"idle-set-threshold", c.payload.dump(), "main"});
    ++sent;
    EXPECT_EQ(threshold.seconds.load(), c.expected) << c.payload.dump();
    EXPECT_EQ(received("idle-system").size(), sent) << "answered before the payload is read";
  }
  EXPECT_EQ(received("idle-system").front(), "true");

  // The login window in front with the main window hidden: nothing at all.
  ASSERT_TRUE(host->create_window({.label = "login", .url = "https://quoval.ru/?app=1"}));
  ASSERT_TRUE(host->hide_window("main"));
  on_set_threshold(*host, threshold, {"idle-set-threshold", "60", "main"});
  EXPECT_EQ(threshold.seconds.load(), 120u);
  EXPECT_EQ(received("idle-system").size(), sent);
}

TEST_F(IdleWatch, ReportsAtTheFirstPollAndOnEveryChange) {
  auto threshold = std::make_shared<Threshold>();
  std::atomic<std::uint64_t> idle{0};
  Watch watch(
      *host, threshold, [&] { return idle.load(); }, 15ms);
  EXPECT_EQ(reports(1), std::vector<std::string>{"false"});
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(reports(1).size(), 1u) << "no change, no report";
  idle = 300;  // equal to the threshold counts as idle
  EXPECT_EQ(reports(2), (std::vector<std::string>{"false", "true"}));
  idle = 40;
  EXPECT_EQ(reports(3), (std::vector<std::string>{"false", "true", "false"}));
  threshold->seconds = 30;  // lowering below the idle time: idle at the next poll
  EXPECT_EQ(reports(4), (std::vector<std::string>{"false", "true", "false", "true"}));
  watch.stop();
}

}  // namespace
}  // namespace quorin::idle_watch
