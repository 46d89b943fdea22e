// The capture-output owner and the physical admission across sessions that start and end in any order.
#include <gtest/gtest.h>

#include <limits>

#include "rtc_glue/src/audio_path.h"
#include "src/native_voice/capture_guards.h"

namespace {

using namespace quorin::native_voice;
namespace owner = capture_output_owner;
namespace admission = physical_admission;

bool zeroed() { return quorin::rtc_glue::AudioPath::process().capture_output_zeroed(); }

TEST(CaptureOutputOwner, AnOlderSessionNeverSilencesANewerOne) {
  owner::reset_for_test(0);
  quorin::rtc_glue::AudioPath::process().set_capture_output_zeroed(true);
  const auto a = owner::claim();
  ASSERT_EQ(a, 1U);
  EXPECT_FALSE(zeroed()) << "a claim lets the signal pass even when it was silenced";
  const auto b = owner::claim();
  ASSERT_EQ(b, 2U);
  owner::release(*a);
  owner::silence_if_owner(*a);
  EXPECT_FALSE(zeroed());
  owner::silence_if_owner(*b);
  EXPECT_TRUE(zeroed());
  owner::release(*b);
}

TEST(CaptureOutputOwner, SilenceCurrentKeepsTheOwnerUntilItsRelease) {
  owner::reset_for_test(0);
  owner::silence_current();  // nobody owns: nothing changes
  quorin::rtc_glue::AudioPath::process().set_capture_output_zeroed(false);
  owner::silence_current();
  EXPECT_FALSE(zeroed());
  const auto token = *owner::claim();
  owner::silence_current();
  EXPECT_TRUE(zeroed());
  owner::release(token);
  const auto next = *owner::claim();
  EXPECT_EQ(next, token + 1);
  owner::release(next);
}

TEST(CaptureOutputOwner, AnExhaustedCounterRefusesAndChangesNothing) {
  owner::reset_for_test(std::numeric_limits<std::uint64_t>::max());
  quorin::rtc_glue::AudioPath::process().set_capture_output_zeroed(true);
  EXPECT_EQ(owner::claim().error(), "native capture owner exhausted");
  EXPECT_TRUE(zeroed());
  owner::reset_for_test(0);
}

TEST(PhysicalAdmission, CountsHandOversAndStaysHeldAtItsEnd) {
  admission::reset_for_test(0);
  EXPECT_TRUE(admission::claim());
  EXPECT_FALSE(admission::claim());
  admission::release();
  EXPECT_TRUE(admission::claim());
  admission::release();
  EXPECT_EQ(admission::word(), 4U);

  admission::reset_for_test(std::numeric_limits<std::uint64_t>::max());
  admission::release();
  EXPECT_FALSE(admission::claim());
  EXPECT_EQ(admission::word(), std::numeric_limits<std::uint64_t>::max());
  admission::reset_for_test(0);
}

}  // namespace
