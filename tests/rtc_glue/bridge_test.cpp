// The bridge's text forms and its guard around fallible glue functions.
#include <gtest/gtest.h>

#include <stdexcept>

#include "rtc_glue/src/bridge.h"
#include "rtc_glue/src/records.h"

namespace {

TEST(RtcErrorText, IsFixedWidthLowerCaseHexThenTheMessage) {
  EXPECT_EQ(quorin::rtc_glue::rtc_error_text({6, "bad", 0, false, 0}), "0000000600000000000000bad");
  EXPECT_EQ(quorin::rtc_glue::rtc_error_text({10, "", 3, true, 0xbeef}), "0000000a0000000301beef");
  EXPECT_EQ(quorin::rtc_glue::rtc_error_text({11, "é", 7, false, 0}).substr(0, 8), "0000000b");
}

TEST(Utf8, InvalidBytesBecomeReplacementCharacters) {
  EXPECT_EQ(quorin::rtc_glue::utf8_lossy("a\xff"
                                         "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(quorin::rtc_glue::utf8_lossy("\xc3\x28"), "\xEF\xBF\xBD(");
  EXPECT_EQ(quorin::rtc_glue::utf8_lossy("привет"), "привет");
  EXPECT_TRUE(quorin::rtc_glue::is_utf8(""));
  EXPECT_FALSE(quorin::rtc_glue::is_utf8("\xed\xa0\x80"));  // a surrogate
  EXPECT_EQ(quorin::rtc_glue::utf8_valid_prefix("ab\xc3\x28"), 2u);
  EXPECT_THROW(quorin::rtc_glue::utf8_checked("\xff"), std::invalid_argument);
}

TEST(Guarded, StandardExceptionsBecomeTextAndValuesPassThrough) {
  auto value = quorin::rtc_glue::guarded([] { return 42; });
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, 42);
  auto failed =
      quorin::rtc_glue::guarded([]() -> int { throw std::runtime_error(std::string("cut here\0hidden", 15)); });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "cut here");
  auto invalid = quorin::rtc_glue::guarded([] { throw std::logic_error("bad \xfe byte"); });
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error(), "bad \xEF\xBF\xBD byte");
}

struct Counter {
  static inline int released = 0;
};
const quorin::rtc_glue::ContextVtable counting{[](void*) noexcept { ++Counter::released; }};

TEST(Boxed, ReleasesExactlyOnce) {
  int object = 0;
  Counter::released = 0;
  {
    quorin::rtc_glue::PeerContext first(&object, &counting);
    quorin::rtc_glue::PeerContext moved = std::move(first);
    EXPECT_FALSE(first);
    quorin::rtc_glue::PeerContext assigned;
    assigned = std::move(moved);
  }
  EXPECT_EQ(Counter::released, 1);
  quorin::rtc_glue::PeerContext taken(&object, &counting);
  EXPECT_EQ(taken.take(), &object);
  EXPECT_EQ(Counter::released, 1);
}

}  // namespace
