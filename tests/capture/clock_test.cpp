#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/capture/clock.h"

namespace quorin::capture::clock {
namespace {

using namespace std::chrono_literals;

class VirtualClock : public ::testing::Test {
 protected:
  void SetUp() override { use_virtual(); }
  void TearDown() override { use_real(); }
};

TEST_F(VirtualClock, HoursPassWhileEveryoneWaits) {
  Participant self;
  self.enter();
  const auto start = now();
  const auto wall = wall_us();
  sleep_for(3h);
  EXPECT_EQ(now() - start, 3h);
  EXPECT_EQ(wall_us() - wall, 3ull * 3600 * 1000 * 1000);
}

TEST_F(VirtualClock, TimeStandsWhileAParticipantRuns) {
  Participant worker;
  std::atomic<bool> go{false};
  const auto start = now();
  std::thread busy([p = std::move(worker), &go]() mutable {
    p.enter();
    while (!go.load()) std::this_thread::sleep_for(1ms);
    sleep_for(10s);
  });
  // This (unregistered) waiter cannot move time while the worker runs.
  std::thread([] {}).join();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(now(), start);
  go.store(true);
  busy.join();
  EXPECT_EQ(now() - start, 10s);
}

TEST_F(VirtualClock, AWaitEndsAtOnceWhenItsConditionHolds) {
  Participant self;
  self.enter();
  std::atomic<bool> ready{false};
  const auto start = now();
  Participant helper;
  std::thread poker([p = std::move(helper), &ready]() mutable {
    p.enter();
    sleep_for(2s);
    ready.store(true);
    poke();
  });
  EXPECT_TRUE(wait_until(now() + 5s, [&] { return ready.load(); }));
  EXPECT_EQ(now() - start, 2s);
  poker.join();
  EXPECT_FALSE(wait_until(now() + 1s, [] { return false; }));
}

}  // namespace
}  // namespace quorin::capture::clock
