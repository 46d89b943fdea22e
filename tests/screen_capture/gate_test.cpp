#include <gtest/gtest.h>

#include "src/screen_capture/gate.h"

namespace quorin::screen_capture::capture_slot {
namespace {

using Id = std::optional<std::string>;

TEST(Gate, AStopBeforeItsStartCancelsTheStart) {
  CaptureRequestGate gate;
  auto [stopped, generation] = stop_request(gate, Id("r1"));
  EXPECT_FALSE(stopped);
  EXPECT_EQ(generation, 0u) << "a stop that matched nothing moves nothing";
  EXPECT_EQ(begin_request(gate, Id("r1")).error(), kStartCancelled);
  EXPECT_EQ(current_generation(gate), 0u);
  EXPECT_EQ(begin_request(gate, std::nullopt).value(), 1u) << "a start without an id is admitted";
}

TEST(Gate, StopsTakeEffectForTheCurrentIdOrWithoutOne) {
  struct Case {
    const char* name;
    Id current;
    Id stop;
    bool stopped;
  } cases[] = {
      {"its own id", Id("a"), Id("a"), true},
      {"another id", Id("a"), Id("b"), false},
      {"no id", Id("a"), std::nullopt, true},
      {"no id, no current", std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    CaptureRequestGate gate;
    const auto begun = begin_request(gate, c.current).value();
    auto [stopped, generation] = stop_request(gate, c.stop);
    EXPECT_EQ(stopped, c.stopped) << c.name;
    EXPECT_EQ(current_generation(gate), c.stopped ? begun + 1 : begun) << c.name;
    if (c.stopped) {
      EXPECT_EQ(generation, begun + 1) << c.name;
    }
    EXPECT_EQ(gate.current.has_value(), !c.stopped) << c.name;
  }
}

TEST(Gate, TheRingKeeps256IdsOnce) {
  CaptureRequestGate gate;
  stop_request(gate, Id("first"));
  stop_request(gate, Id("first"));
  EXPECT_EQ(gate.cancelled.size(), 1u) << "an id twice takes one entry";
  for (int i = 0; i < 255; ++i) stop_request(gate, Id("id" + std::to_string(i)));
  EXPECT_EQ(begin_request(gate, Id("first")).error(), kStartCancelled) << "after 255 others";
  stop_request(gate, Id("the 257th"));
  EXPECT_EQ(gate.cancelled.size(), 256u);
  EXPECT_TRUE(begin_request(gate, Id("first")).has_value()) << "after 256 others it is forgotten";
}

TEST(Gate, CancelAndExpiryRememberTheCurrentId) {
  CaptureRequestGate gate;
  const auto g = begin_request(gate, Id("page")).value();
  EXPECT_FALSE(expire_request(gate, g, std::chrono::hours(1)).first) << "not silent long enough";
  EXPECT_FALSE(expire_request(gate, g + 1, std::chrono::seconds(0)).first) << "a stale generation";
  auto [expired, next] = expire_request(gate, g, std::chrono::seconds(0));
  EXPECT_TRUE(expired);
  EXPECT_EQ(next, g + 1);
  EXPECT_EQ(begin_request(gate, Id("page")).error(), kStartCancelled);
  begin_request(gate, Id("next"));
  EXPECT_EQ(cancel_current(gate), g + 3);
  EXPECT_EQ(gate.cancelled, (std::deque<std::string>{"page", "next"}));
  EXPECT_FALSE(gate.current.has_value());
}

TEST(Gate, AcknowledgementsCountForTheCurrentRequestOnly) {
  CaptureRequestGate gate;
  begin_request(gate, Id("a"));
  EXPECT_TRUE(refresh(gate, Id("a")));
  EXPECT_TRUE(refresh(gate, std::nullopt));
  EXPECT_FALSE(refresh(gate, Id("b")));
}

}  // namespace
}  // namespace quorin::screen_capture::capture_slot
