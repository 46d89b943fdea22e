#include <gtest/gtest.h>

#include <thread>

#include "platform/capture/clock.h"
#include "src/screen_capture/worker_slot.h"

namespace quorin::screen_capture::worker_slot {
namespace {

using namespace std::chrono_literals;
namespace clock = capture::clock;

class SlotLock : public ::testing::Test {
 protected:
  void SetUp() override {
    clock::use_virtual();
    self.emplace();
    self->enter();
  }
  void TearDown() override {
    if (other.joinable()) {
      clock::Aside joining;
      other.join();
    }
    self.reset();
    clock::use_real();
  }
  // Another thread of the clock that waits `hold` on it, holding `lock` meanwhile when asked.
  void another_waits(clock::Duration hold, bool holding) {
    other = std::thread([this, hold, holding, participant = clock::Participant()]() mutable {
      participant.enter();
      std::unique_lock held(lock, std::defer_lock);
      if (holding) held.lock();
      clock::sleep_for(hold);
    });
    // Once this wait is over, the other thread waits on the clock for the rest of `hold`.
    clock::sleep_for(1ms);
  }

  std::optional<clock::Participant> self;
  std::mutex lock;
  std::thread other;
};

TEST_F(SlotLock, TakingAFreeLockLetsNoTimePass) {
  another_waits(1s, false);
  const auto before = clock::now();
  auto held = lock_slot(lock);
  EXPECT_EQ(clock::now() - before, clock::Duration::zero()) << "the other thread's second came early";
}

TEST_F(SlotLock, WaitingForAHeldLockLetsItsHolderWaitOnTheClock) {
  another_waits(2s, true);
  const auto begun = clock::now();
  auto held = lock_slot(lock);
  EXPECT_GE(clock::now() - begun, 1990ms);
}

}  // namespace
}  // namespace quorin::screen_capture::worker_slot
