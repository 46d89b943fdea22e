// The microphone grant, the same-person rule, the stall comparisons and the public failure text.
#include <gtest/gtest.h>

#include "src/native_voice/participants.h"
#include "src/native_voice/stall_checks.h"

namespace {

using namespace quorin::native_voice;
using quorin::room::Permission;
using quorin::room::TrackSource;

TEST(MicrophoneGrant, FollowsPublishRightAndSources) {
  struct Case {
    std::optional<Permission> permission;
    std::uint8_t grant_before;
    bool allowed;
    std::uint8_t grant_after;
  };
  const std::vector<Case> cases{
      {Permission{.can_publish = true}, grant_unknown, true, 1},
      {Permission{.can_publish = true, .can_publish_sources = {TrackSource::camera, TrackSource::screenshare}},
       grant_unknown, false, 0},
      {Permission{.can_publish = true, .can_publish_sources = {TrackSource::microphone}}, 0, true, 1},
      {Permission{.can_publish = false, .can_publish_sources = {TrackSource::microphone}}, 1, false, 0},
      {std::nullopt, grant_unknown, true, grant_unknown},
      {std::nullopt, 0, false, 0},
  };
  for (const auto& c : cases) {
    auto grant = c.grant_before;
    EXPECT_EQ(may_publish_microphone(c.permission, grant), c.allowed);
    EXPECT_EQ(grant, c.grant_after);
  }
}

TEST(SamePerson, RemovesOneLegSuffixOnEachSide) {
  EXPECT_TRUE(same_person("anna", "anna~a"));
  EXPECT_FALSE(same_person("anna~a~a", "anna"));
  EXPECT_TRUE(same_person("~a", ""));
  EXPECT_FALSE(same_person("Anna", "anna"));
}

TEST(OutboundStall, NoStreamAdvanced) {
  const OutboundCounters none;
  EXPECT_TRUE(outbound_stalled(none, {{1, 0}}, true));
  EXPECT_FALSE(outbound_stalled(none, {{1, 0}, {2, 3}}, true));
  EXPECT_FALSE(outbound_stalled({{1, 10}}, {{1, 0}}, false));
  EXPECT_FALSE(outbound_stalled({{1, 10}}, {}, true));
  EXPECT_TRUE(outbound_stalled({{1, 10}}, {{1, 10}, {2, 0}}, true));
  EXPECT_FALSE(outbound_stalled({{1, 10}}, {{1, 11}}, true));
}

TEST(InboundStall, PacketsArriveButNothingIsPlayed) {
  const InboundCounters before{{1, {100, 4800}}, {2, {50, 960}}};
  EXPECT_TRUE(inbound_stalled(before, {{1, {150, 4800}}, {2, {50, 960}}}, true));
  EXPECT_FALSE(inbound_stalled(before, {{1, {150, 4800}}, {2, {50, 1920}}}, true));
  EXPECT_FALSE(inbound_stalled(before, {{1, {150, 4800}}}, false));
  EXPECT_FALSE(inbound_stalled(before, {{1, {10, 100}}}, true)) << "a reset stream is no growth";
  EXPECT_FALSE(inbound_stalled(before, {{7, {500, 0}}}, true)) << "no common stream";
}

TEST(PublicFailureText, ByTheLeadingContext) {
  EXPECT_EQ(public_failure_text(std::string(context_connection) + "срок 15 с вышел"), connection_failed);
  EXPECT_EQ(public_failure_text(context_connection), connection_failed);
  EXPECT_EQ(public_failure_text(std::string(context_audio_device) + "нет модуля"), audio_device_failed);
  EXPECT_EQ(public_failure_text(std::string(context_processing) + "отказ"), operation_failed);
  EXPECT_EQ(public_failure_text(""), operation_failed);
}

}  // namespace
