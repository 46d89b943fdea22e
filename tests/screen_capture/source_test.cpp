/*
 * Table checks of the rules for source ids, picture sizes and mip factors, with no clock, thread
 * or simulation involved. Ids are parsed into a kind and a signed 64-bit number or refused with a
 * text. The size cases fix what a source is scaled to, and the mip cases how far it may be halved
 * on the way there.
 */
#include <gtest/gtest.h>

#include "src/screen_capture/conversion.h"
#include "src/screen_capture/source.h"

namespace quorin::screen_capture {
namespace {

TEST(SourceIds, ParseOrRefuseWithTheWholeId) {
  struct Case {
    const char* id;
    std::optional<capture::SourceRef> parsed;
    // Null exactly when `parsed` holds a value; the loop picks its branch by `parsed`.
    const char* refusal;
  } cases[] = {
      {"screen:65537", capture::SourceRef{true, 65537}, nullptr},
      {"window:-5", capture::SourceRef{false, -5}, nullptr},
      {"window:+7", capture::SourceRef{false, 7}, nullptr},
      {"window:9223372036854775807", capture::SourceRef{false, INT64_MAX}, nullptr},
      {"screen:", std::nullopt, "в источнике нет числа: screen:"},
      {"screen:+", std::nullopt, "в источнике нет числа: screen:+"},
      {"screen:-", std::nullopt, "в источнике нет числа: screen:-"},
      {"screen:+-1", std::nullopt, "в источнике нет числа: screen:+-1"},
      {"screen:1x", std::nullopt, "в источнике нет числа: screen:1x"},
      {"window:9223372036854775808", std::nullopt, "в источнике нет числа: window:9223372036854775808"},
      {"Screen:1", std::nullopt, "чужой вид источника: Screen"},
      {"Screen:x", std::nullopt, "в источнике нет числа: Screen:x"},  // the number is read first
      {"screen1", std::nullopt, "непонятный источник: screen1"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_source_id(c.id);
    if (c.parsed) {
      ASSERT_TRUE(parsed.has_value()) << c.id << ": " << parsed.error();
      EXPECT_EQ(*parsed, *c.parsed) << c.id;
    } else {
      ASSERT_FALSE(parsed.has_value()) << c.id;
      EXPECT_EQ(parsed.error(), c.refusal);
    }
  }
}

// The longer side is brought down to max_side, and a smaller source is never enlarged to it. The
// other side is rounded to the nearest whole number, then odd sides drop to even: 768 × 1280 /
// 1366 = 719.65 gives 720, and 7×5 gives 6×4. No side falls below 2, except that an empty source
// stays 0×0.
TEST(Fit, TheSizeRule) {
  struct Case {
    capture::Size in;
    std::uint32_t max_side;
    capture::Size out;
  } cases[] = {
      {{2560, 1440}, 1920, {1920, 1080}},
      {{1366, 768}, 1280, {1280, 720}},
      {{3000, 5}, 1000, {1000, 2}},
      {{1920, 1080}, 3840, {1920, 1080}},
      {{1, 1}, 240, {2, 2}},
      {{7, 5}, 240, {6, 4}},
      {{1080, 1081}, 3840, {1080, 1080}},
      {{0, 50}, 240, {0, 0}},
      {{1920, 1080}, 1280, {1280, 720}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fit_size(c.in.width, c.in.height, c.max_side), c.out) << c.in.width << "×" << c.in.height;
  }
}

// The factor is the largest power of two that still leaves at least the target size. From 1920 to
// 1280 it stays 1, since halving would leave only 960.
TEST(Fit, MipFactorsCoverTheTarget) {
  EXPECT_EQ(mip_factor({1920, 1080}, {480, 270}), 4u);
  EXPECT_EQ(mip_factor({1920, 1080}, {1280, 720}), 1u);
  EXPECT_EQ(mip_factor({3840, 2160}, {480, 270}), 8u);
  EXPECT_EQ(mip_factor({1920, 1080}, {1920, 1080}), 1u);
}

}  // namespace
}  // namespace quorin::screen_capture
