// Viewers' ceilings: the strict payload, the 64-entry table, the 15 s lifetime, departures and
// the share leg's own parent.
#include <gtest/gtest.h>

#include "src/native_share/viewer_cap.h"

namespace quorin::share_viewer_cap {
namespace {

using namespace std::chrono_literals;
const Instant t0 = std::chrono::steady_clock::time_point{} + 1h;

std::uint32_t ceiling_of(CeilingTable& table, Instant now) {
  std::atomic<std::uint32_t> cell{0};
  recompute(table, cell, now);
  return cell.load();
}

TEST(ViewerCap, OnlyOneToSixDigitsCount) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"1500", 1'500'000}, {"300", 800'000}, {"999999", 999'999'000}, {"0", 0}, {"", 0}, {"+12", 0}, {"1234567", 0},
      {"12a", 0},          {"-5", 0},
  };
  for (const auto& [payload, want] : cases) {
    CeilingTable table;
    note_ceiling(table, "anna", payload, t0);
    EXPECT_EQ(ceiling_of(table, t0), want) << payload;
  }
}

TEST(ViewerCap, ZeroWithdrawsTheSendersCeiling) {
  CeilingTable table;
  note_ceiling(table, "anna", "1500", t0);
  note_ceiling(table, "anna", "0000", t0);
  EXPECT_TRUE(table.empty());
}

TEST(ViewerCap, TheLowestLiveViewerHoldsAndOldOnesExpire) {
  CeilingTable table;
  note_ceiling(table, "anna", "2000", t0);
  note_ceiling(table, "boris", "1200", t0 + 1s);
  EXPECT_EQ(ceiling_of(table, t0 + 2s), 1'200'000u);
  note_ceiling(table, "anna", "2000", t0 + 14s);
  EXPECT_EQ(ceiling_of(table, t0 + 15s), 1'200'000u);  // boris is 14 s old
  EXPECT_EQ(ceiling_of(table, t0 + 16s), 2'000'000u);  // and now 15 s
  apply(table, "me", room::ParticipantDisconnected{{.identity = "anna"}}, t0 + 16s);
  EXPECT_EQ(ceiling_of(table, t0 + 16s), 0u);
}

TEST(ViewerCap, TheSixtyFifthViewerWaitsForAnExpiredEntry) {
  CeilingTable table;
  for (int i = 0; i < 64; ++i) note_ceiling(table, "v" + std::to_string(i), "5000", i == 0 ? t0 : t0 + 10s);
  note_ceiling(table, "late", "900", t0 + 14s);
  EXPECT_FALSE(table.contains("late"));
  note_ceiling(table, "late", "900", t0 + 15s);  // v0 is 15 s old now
  EXPECT_TRUE(table.contains("late"));
  EXPECT_FALSE(table.contains("v0"));
  EXPECT_EQ(table.size(), 64u);
}

TEST(ViewerCap, OnlyOtherParticipantsShareRxMessagesCount) {
  CeilingTable table;
  apply(table, "anna", room::DataReceived{"anna", "900", "shareRx"}, t0);
  apply(table, "anna", room::DataReceived{"", "900", "shareRx"}, t0);
  apply(table, "anna", room::DataReceived{"boris", "900", "chat"}, t0);
  EXPECT_TRUE(table.empty());
  apply(table, "anna", room::DataReceived{"boris", "900", "shareRx"}, t0);
  EXPECT_EQ(ceiling_of(table, t0), 900'000u);
}

}  // namespace
}  // namespace quorin::share_viewer_cap
