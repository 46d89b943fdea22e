// Real-time scheduling of a thread: granted or refused with the system's reason, and put back
// when the registration ends.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "platform/rt_sched/rt_sched.h"

namespace {

// Checks that a thread's real-time policy and niceness change as asked, on a machine that may or
// may not grant the right to it. Each test accepts both outcomes: a refusal must name the system's
// reason and leave the thread as it was. The bodies run in threads of their own that are joined at
// the end, so the test runner's thread keeps its scheduling.
int policy_now(int* priority = nullptr) {
  int policy = 0;
  sched_param param{};
  pthread_getschedparam(pthread_self(), &policy, &param);
  if (priority != nullptr) *priority = param.sched_priority;
  return policy;
}

TEST(RtSched, ATaskIsRealTimeUntilItsRegistrationEndsOrIsRefusedWithAReason) {
  std::thread([] {
    const int before = policy_now();
    {
      auto registration = quorin::rt_sched::join_task(quorin::rt_sched::Task::ProAudio);
      if (!registration) {
        // No right to real-time scheduling here: the thread is left as it was.
        EXPECT_EQ(registration.error().code, EPERM);
        EXPECT_EQ(registration.error().text, "Operation not permitted (0x1)");
        EXPECT_EQ(policy_now(), before);
        return;
      }
      int priority = 0;
      EXPECT_EQ(policy_now(&priority), SCHED_RR);
      EXPECT_EQ(priority, 20);
      ASSERT_TRUE(registration->set_level(2));
      policy_now(&priority);
      EXPECT_EQ(priority, 30);
      EXPECT_EQ(registration->set_level(3).error().code, EINVAL);
      // The registration passes to `moved`, so real-time scheduling must survive the move and end
      // with the inner scope, where `moved` is destroyed.
      auto moved = std::move(*registration);
      EXPECT_EQ(policy_now(), SCHED_RR);
    }
    EXPECT_EQ(policy_now(), before);
  }).join();
}

TEST(RtSched, RaisingAThreadLowersItsNicenessOnlyOnThatThread) {
  std::thread([] {
    const auto tid = static_cast<id_t>(gettid());
    const int before = getpriority(PRIO_PROCESS, tid);
    const int process_before = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    const auto raised = quorin::rt_sched::raise_thread_priority();
    if (!raised) {
      EXPECT_EQ(raised.error().code, EACCES);
      EXPECT_EQ(getpriority(PRIO_PROCESS, tid), before);
      return;
    }
    // Niceness cannot go below -20: from 0 the result is -10, from -15 it is -20.
    EXPECT_EQ(getpriority(PRIO_PROCESS, tid), std::max(before - 10, -20));
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(getpid())), process_before);
  }).join();
}

}  // namespace
