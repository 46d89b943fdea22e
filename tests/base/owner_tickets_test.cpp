// One owner at a time: a newer claim takes over, an older ticket's late calls change nothing, and
// the tickets end rather than wrap.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/owner_tickets.h"

namespace {

using quorin::OwnerTickets;

TEST(OwnerTickets, ANewerClaimTakesOverAndTheOlderTicketNoLongerActs) {
  OwnerTickets tickets;
  std::string done;
  auto first = tickets.claim([&] { done += "take1 "; });
  auto second = tickets.claim([&] { done += "take2 "; });
  ASSERT_EQ(first, 1U);
  ASSERT_EQ(second, 2U);
  EXPECT_FALSE(tickets.if_owner(*first, [&] { done += "old "; }));
  EXPECT_FALSE(tickets.release(*first, [&] { done += "old-release "; }));
  EXPECT_EQ(tickets.owner(), 2U) << "the older ticket's release leaves the newer owner";
  EXPECT_TRUE(tickets.if_owner(*second, [&] { done += "act "; }));
  EXPECT_TRUE(tickets.release(*second, [&] { done += "release "; }));
  EXPECT_EQ(tickets.owner(), 0U);
  EXPECT_FALSE(tickets.if_owner(*second, [&] { done += "after "; }));
  EXPECT_EQ(done, "take1 take2 act release ");
}

TEST(OwnerTickets, TicketZeroNeverOwnsAndNoOwnerMeansNothingActs) {
  OwnerTickets tickets;
  bool acted = false;
  EXPECT_FALSE(tickets.if_owner(0, [&] { acted = true; }));
  EXPECT_FALSE(tickets.release(0, [&] { acted = true; }));
  tickets.if_owned([&] { acted = true; });
  EXPECT_FALSE(acted);
  ASSERT_TRUE(tickets.claim([] {}));
  tickets.if_owned([&] { acted = true; });
  EXPECT_TRUE(acted);
}

TEST(OwnerTickets, TheTicketsEndInsteadOfWrapping) {
  OwnerTickets tickets;
  tickets.reset(std::numeric_limits<std::uint64_t>::max() - 1);
  EXPECT_EQ(tickets.claim([] {}), std::numeric_limits<std::uint64_t>::max());
  bool taken = false;
  EXPECT_FALSE(tickets.claim([&] { taken = true; }));
  EXPECT_FALSE(taken) << "a refused claim takes nothing";
  EXPECT_EQ(tickets.owner(), std::numeric_limits<std::uint64_t>::max()) << "the last owner keeps it";
}

}  // namespace
