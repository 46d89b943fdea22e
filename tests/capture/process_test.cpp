#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/desktop/process.h"

namespace quorin::desktop {
namespace {

TEST(Process, AChildIsOpenUntilItEnds) {
  const pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  auto process = probe_process(static_cast<std::uint32_t>(child));
  ASSERT_TRUE(process.has_value()) << process.error();
  EXPECT_FALSE((*process)->ended());
  EXPECT_GT((*process)->start_ticks(), 0u);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE((*process)->ended()) << "the pidfd names the process that was opened, even once reaped";
  EXPECT_EQ(probe_process(static_cast<std::uint32_t>(child)).error(), kProcessUnavailable);
}

TEST(Process, RefusalsOfPidsThatNameNoRunningProcess) {
  EXPECT_EQ(probe_process(0).error(), kProcessUnavailable);
  EXPECT_EQ(probe_process(0x3FFFFFFF).error(), kProcessUnavailable);
  const pid_t child = fork();
  if (child == 0) _exit(0);
  // A zombie still has its pid; it has ended all the same.
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
  EXPECT_EQ(probe_process(static_cast<std::uint32_t>(child)).error(), kProcessEnded);
  waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace quorin::desktop
