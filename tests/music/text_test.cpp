// What the preview makes of a player's texts and timeline, and the listing's limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/music/clean_text.h"
#include "src/music/rate_limiter.h"
#include "src/music/timeline.h"

namespace quorin::music {

namespace {

TEST(CleanText, CollapsesDropsCutsAndRejects) {
  struct Case {
    const char* what;
    std::u16string text;
    std::size_t max;
    std::optional<std::string> want;
  };
  const std::u16string two_hundred(200, u'я');
  const std::u16string over(321, u'a');
  const std::vector<Case> cases{
      {"spaces and direction marks only", u"  \u200e\u202b \u2066\u00a0\u3000 \u200f", 160, std::nullopt},
      {"white space runs", u"\t Один \n\u2003 два  ", 160, "Один два"},
      {"a mark inside a run keeps it one", u"a \u200e b", 160, "a b"},
      {"control characters", u"a\u0007b\u0085c\u009f", 160, "ab c"},
      {"200 characters cut to 160", two_hundred, 160, to_utf8(two_hundred.substr(0, 160))},
      {"over 320 UTF-16 units", over, 160, std::nullopt},
      {"an unpaired surrogate", std::u16string(u"a") + char16_t(0xD800) + u"b", 160, "a\uFFFDb"},
      {"a pair kept whole", u"\U0001F3B5 ok", 160, "\U0001F3B5 ok"},
      {"the cut counts a collapsed space", u"ab cd", 3, "ab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clean_text(c.text, c.max), c.want) << c.what;
  }
}

TEST(CleanText, ALabelHasItsOwnByteLimit) { EXPECT_EQ(clean_text(u"яяяя", 128, 5), "яя"); }

constexpr std::int64_t kSecond = 10'000'000;

TEST(Timeline, EstimatesPositionFromAnOldReading) {
  struct Case {
    const char* what;
    std::int64_t start, end, position, age;
    double rate;
    std::optional<TimelineEstimate> want;
  };
  const std::vector<Case> cases{
      {"3 s ago at rate 1", 0, 200 * kSecond, 10 * kSecond, 3 * kSecond, 1.0, TimelineEstimate{13'000, 200'000, 1.0}},
      {"3 s ago at rate 2", 0, 200 * kSecond, 10 * kSecond, 3 * kSecond, 2.0, TimelineEstimate{16'000, 200'000, 2.0}},
      {"capped at the duration", 0, 12 * kSecond, 10 * kSecond, 3 * kSecond, 1.0,
       TimelineEstimate{12'000, 12'000, 1.0}},
      {"paused", 0, 200 * kSecond, 10 * kSecond, 3 * kSecond, 0.0, TimelineEstimate{10'000, 200'000, 0.0}},
      {"a start not at zero", 5 * kSecond, 20 * kSecond, 6 * kSecond, 0, 1.0, TimelineEstimate{1'000, 15'000, 1.0}},
      {"a position before the start", 5 * kSecond, 20 * kSecond, 0, 0, 1.0, TimelineEstimate{0, 15'000, 1.0}},
      {"11 s old", 0, 200 * kSecond, 10 * kSecond, 11 * kSecond, 1.0, std::nullopt},
      {"rate 4.5", 0, 200 * kSecond, 10 * kSecond, 0, 4.5, std::nullopt},
      {"a negative rate", 0, 200 * kSecond, 0, 0, -1.0, std::nullopt},
      {"not a number", 0, 200 * kSecond, 0, 0, std::nan(""), std::nullopt},
      {"an empty item", 5, 5, 5, 0, 1.0, std::nullopt},
      {"longer than a day", 0, 86'400 * kSecond + 1, 0, 0, 1.0, std::nullopt},
      {"a reading from the future", 0, 200 * kSecond, 0, -1, 1.0, std::nullopt},
      {"an end that overflows", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), 0,
       0, 1.0, std::nullopt},
  };
  constexpr std::int64_t now = 133'000'000'000'000'000;
  for (const auto& c : cases) {
    EXPECT_EQ(estimate_position(c.start, c.end, c.position, now - c.age, now, c.rate), c.want) << c.what;
  }
}

TEST(Timeline, ANewReadingIsNewsOnlyWhenItDisagrees) {
  const TimelineEstimate before{10'000, 200'000, 1.0};
  EXPECT_TRUE(timeline_consistent(std::nullopt, std::nullopt, 0));
  EXPECT_FALSE(timeline_consistent(before, std::nullopt, 0));
  EXPECT_TRUE(timeline_consistent(before, TimelineEstimate{13'400, 200'000, 1.0}, 3'000));
  EXPECT_FALSE(timeline_consistent(before, TimelineEstimate{14'600, 200'000, 1.0}, 3'000));
  EXPECT_FALSE(timeline_consistent(before, TimelineEstimate{13'000, 200'000, 1.002}, 3'000));
  EXPECT_FALSE(timeline_consistent(before, TimelineEstimate{13'000, 199'999, 1.0}, 3'000));
  EXPECT_EQ(carried_forward(before, 3'000), 13'000u);
  EXPECT_EQ(carried_forward(before, 1'000'000), 200'000u);
}

TEST(RateLimiter, SixIn30SecondsThenTheWaitForTheOldest) {
  RateLimiter limiter;
  for (std::uint64_t t : {0, 1'000, 2'000, 3'000, 4'000, 5'000})
    EXPECT_TRUE(std::holds_alternative<Allowed>(rate_limiter_check(limiter, t))) << t;
  auto refused = rate_limiter_check(limiter, 29'900);
  ASSERT_TRUE(std::holds_alternative<Refused>(refused));
  EXPECT_EQ(std::get<Refused>(refused).wait_ms, 100u);
  EXPECT_EQ(limiter.times_ms.size(), 6u);  // a refusal records nothing
  EXPECT_TRUE(std::holds_alternative<Allowed>(rate_limiter_check(limiter, 30'000)));
  // A time before the recorded ones counts as no time passed.
  auto early = rate_limiter_check(limiter, 10);
  ASSERT_TRUE(std::holds_alternative<Refused>(early));
  EXPECT_EQ(std::get<Refused>(early).wait_ms, 30'000u);
}

}  // namespace

}  // namespace quorin::music
