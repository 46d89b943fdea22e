// Spent binary messages handed back and taken again, within the pool's bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/shell/spent_bytes.h"

namespace quorin::shell {
namespace {

// The pool holding only `count` messages of `size` bytes, whatever it held before.
std::vector<const std::uint8_t*> fill(std::size_t count, std::size_t size) {
  (void)reused_bytes(size);  // a taker of this size
  std::vector<const std::uint8_t*> given;
  for (std::size_t i = 0; i < count; ++i) {
    Bytes message(size, static_cast<std::uint8_t>(i + 1));
    given.push_back(message.data());
    give_back(std::move(message));
  }
  return given;
}

TEST(SpentBytes, AMessageHandedBackIsTakenOnceForItsOwnSizeOnly) {
  const std::size_t size = kSmallestSpent + 28;
  (void)reused_bytes(size);
  Bytes message(size, 7);
  const auto* storage = message.data();
  give_back(std::move(message));

  EXPECT_EQ(reused_bytes(size + 1), Bytes(size + 1));  // another size: fresh and zeroed
  const Bytes again = reused_bytes(size);
  EXPECT_EQ(again.data(), storage);
  EXPECT_EQ(again, Bytes(size, 7));  // left as it was, for the caller to write over
  EXPECT_NE(reused_bytes(size).data(), storage);
}

TEST(SpentBytes, ASizeNobodyAsksForIsNotKept) {
  const std::size_t size = kSmallestSpent + 3;
  const std::size_t before = spent_bytes_kept();
  give_back(Bytes(size, 1));
  EXPECT_EQ(spent_bytes_kept(), before);
  EXPECT_EQ(reused_bytes(size), Bytes(size));
}

TEST(SpentBytes, TheNewestOfASizeIsTakenFirst) {
  const auto given = fill(3, kSmallestSpent);
  EXPECT_EQ(reused_bytes(kSmallestSpent).data(), given[2]);
  EXPECT_EQ(reused_bytes(kSmallestSpent).data(), given[1]);
}

TEST(SpentBytes, SmallMessagesAreNotKeptAndTheOldestGoPastTheBounds) {
  // Past the count: the first of nine is gone, the other eight stay.
  const auto given = fill(kSpentKept + 1, kSmallestSpent);
  EXPECT_EQ(spent_bytes_kept(), kSpentKept * kSmallestSpent);
  give_back(Bytes(kSmallestSpent - 1));
  EXPECT_EQ(spent_bytes_kept(), kSpentKept * kSmallestSpent);
  for (std::size_t i = 0; i < kSpentKept; ++i) EXPECT_EQ(reused_bytes(kSmallestSpent).data(), given[kSpentKept - i]);
  EXPECT_EQ(spent_bytes_kept(), 0u);

  // Past the bytes: three of 30 MiB keep the last two; one above the whole limit is never kept.
  const std::size_t large = std::size_t{30} << 20;
  fill(3, large);
  EXPECT_EQ(spent_bytes_kept(), 2 * large);
  give_back(Bytes(kSpentBytesLimit + 1));
  EXPECT_EQ(spent_bytes_kept(), 2 * large);
}

}  // namespace
}  // namespace quorin::shell
