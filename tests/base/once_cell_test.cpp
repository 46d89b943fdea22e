#include <gtest/gtest.h>

#include <atomic>
#include <expected>
#include <string>
#include <thread>
#include <vector>

#include "base/once_cell.h"

namespace quorin {
namespace {

TEST(OnceCell, ConcurrentFirstCallersShareOneAttempt) {
  OnceCell<std::expected<int, std::string>> cell;
  std::atomic<int> attempts{0};
  std::vector<std::thread> callers;
  std::atomic<int> failures{0};
  for (int i = 0; i < 8; ++i) {
    callers.emplace_back([&] {
      const auto& outcome = cell.get([&]() -> std::expected<int, std::string> {
        ++attempts;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::unexpected("native SDK HTTP registry already owned");
      });
      if (!outcome && outcome.error() == "native SDK HTTP registry already owned") ++failures;
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(attempts.load(), 1);
  EXPECT_EQ(failures.load(), 8);
  // A failure is kept: a later caller with a working set-up still gets it.
  EXPECT_FALSE(cell.get([] { return std::expected<int, std::string>(1); }));
}

TEST(OnceCell, JoinErrorText) {
  EXPECT_EQ(join_error_text("Permission denied (os error 13)", "/home/u/.local/share/x/logs"),
            "Permission denied (os error 13) · /home/u/.local/share/x/logs");
}

}  // namespace
}  // namespace quorin
