// The encoder callbacks' rate decisions and their counters, and what they do before the track is
// published.
#include <gtest/gtest.h>

#include "src/native_share/callbacks.h"

namespace quorin::native_share {
namespace {

// The middle field stays at 30.0, so a test varies the bitrate and, where it checks it, the
// generation.
rtc_binding::RateUpdate rate(std::uint64_t bps, std::uint64_t generation = 1) { return {bps, 30.0, generation}; }

// The lambda reads `current` through `this` when it is called, so a test can turn the share stale
// after construction. `cells` and `current` stand before `callbacks` because members are built in
// declaration order.
struct Rig {
  explicit Rig(std::uint32_t cap = 6'000'000) : callbacks(cells, cap, 2'500'000, [this] { return current; }) {}
  ShareCells cells;
  bool current = true;
  ShareCallbacks callbacks;
};

TEST(ShareRate, UpdatesAreFlooredAndCapped) {
  struct Case {
    std::uint64_t raw;
    std::uint32_t want;
    bool unconstrained;
  };
  // 100'000 is lifted to the floor of 150'000 and 9'000'000 is cut to the rig's cap of 6'000'000.
  // 3'000'000 lies between them, passes unchanged and is the one case marked unconstrained.
  const Case cases[] = {{100'000, 150'000, false}, {9'000'000, 6'000'000, false}, {3'000'000, 3'000'000, true}};
  for (const auto& c : cases) {
    Rig rig;
    const auto got = rig.callbacks.decide_poll(false, rate(c.raw, 7));
    ASSERT_TRUE(got.bitrate) << c.raw;
    EXPECT_EQ(*got.bitrate, c.want);
    EXPECT_EQ(rig.cells.unconstrained->load(), c.unconstrained) << c.raw;
    EXPECT_EQ(rig.cells.counters->target_bitrate.load(), c.want);
    EXPECT_EQ(rig.cells.rate_generation->load(), 7u);
  }
}

TEST(ShareRate, ARateOfOneOrZeroIsNoUpdate) {
  Rig rig;
  for (std::uint64_t raw : {0u, 1u}) {
    const auto got = rig.callbacks.decide_poll(false, rate(raw, 9));
    EXPECT_FALSE(got.bitrate);
    EXPECT_EQ(rig.cells.rate_generation->load(), 0u);
  }
  // The target still holds the initial rate given to the rig's constructor.
  EXPECT_EQ(rig.cells.counters->target_bitrate.load(), 2'500'000u);
}

TEST(ShareRate, TheViewersCeilingHoldsTheRateAndLetsGo) {
  Rig rig;
  rig.cells.viewer_ceiling->store(1'200'000);
  EXPECT_FALSE(rig.callbacks.decide_poll(false, std::nullopt).bitrate);  // no rate yet: nothing applied
  // Zero means no ceiling. Without this the first real rate below would come out at 1'200'000.
  rig.cells.viewer_ceiling->store(0);
  (void)rig.callbacks.decide_poll(false, std::nullopt);
  ASSERT_EQ(rig.callbacks.decide_poll(false, rate(4'000'000)).bitrate, 4'000'000u);
  rig.cells.viewer_ceiling->store(1'200'000);
  // With no new update, the ceiling alone yields a bitrate: the lower of the last rate, 4'000'000,
  // and 1'200'000.
  auto held = rig.callbacks.decide_poll(false, std::nullopt);
  EXPECT_EQ(held.bitrate, 1'200'000u);
  EXPECT_TRUE(held.ceiling_active);
  EXPECT_EQ(rig.cells.counters->lowest_ceiling.load(), 1'200'000u);
  EXPECT_EQ(rig.cells.counters->lowest_target.load(), 1'200'000u);
  // The same ceiling again applies nothing but still counts as holding.
  auto again = rig.callbacks.decide_poll(false, std::nullopt);
  EXPECT_FALSE(again.bitrate);
  EXPECT_TRUE(again.ceiling_active);
  rig.cells.viewer_ceiling->store(0);
  // The 4'000'000 comes back without a new update, so the uncapped rate must be remembered apart
  // from the applied one. The `true` is this test's one keyframe request.
  auto freed = rig.callbacks.decide_poll(true, std::nullopt);
  EXPECT_EQ(freed.bitrate, 4'000'000u);
  EXPECT_FALSE(freed.ceiling_active);
  EXPECT_TRUE(freed.keyframe);
  EXPECT_EQ(rig.cells.counters->keyframe_requests.load(), 1u);
}

TEST(ShareRate, BeforeThePublicationNothingIsDeliveredOrApplied) {
  Rig rig;
  rig.callbacks.frame_sink({{0, 0, 0, 1, 0x65}, 0, true}, 640, 360);
  const auto got = rig.callbacks.rate_poll();
  EXPECT_FALSE(got.bitrate);
  EXPECT_FALSE(got.keyframe);
  EXPECT_EQ(rig.cells.counters->keyframes.load(), 0u);
  EXPECT_EQ(rig.cells.counters->rejected.load(), 0u);
}

TEST(ShareRate, AUnitOfAStaleShareIsNeitherPushedNorCounted) {
  Rig rig;
  rig.cells.source->source = rtc_binding::video_source::new_video_track_source({640, 360});
  // The source exists here, so the stale flag alone keeps the unit from being pushed.
  rig.current = false;
  rig.callbacks.frame_sink({{0, 0, 0, 1, 0x65}, 0, true}, 640, 360);
  EXPECT_EQ(rig.cells.source->source->frames_captured->load(), 0u);
  EXPECT_EQ(rig.cells.counters->keyframes.load() + rig.cells.counters->rejected.load(), 0u);
}

}  // namespace
}  // namespace quorin::native_share
