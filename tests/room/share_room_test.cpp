// Our room client as a share leg in the local media room: it publishes "screen:1" as pre-encoded
// H.264, a native-SDK viewer decodes frames of the published size, and the room's state shows the
// track forwarded with its key frames.
#include <gtest/gtest.h>

#include "rtc_binding/video_source.h"
#include "tests/rtc_glue/h264_publisher.h"
#include "tests/room/runner.h"
#include "tests/room/stand_room.h"
#include "tests/support/child_process.h"

namespace {

using namespace room_test;
using namespace quorin::room;
namespace vs = quorin::rtc_binding::video_source;

// The share's track as the room's state shows it; null until it is there.
json share_track(const StandRoom& stand) {
  const auto leg = stand.participant("stage", "quorin~v");
  if (leg.is_null() || leg["tracks"].empty()) return nullptr;
  return leg["tracks"].at(0);
}

TEST(ShareRoom, PreencodedScreenVideoReachesAViewerThroughTheRoom) {
  StandRoom stand;
  Runner runner;
  const std::string leg_token =
      stand.admin("token", json{{"identity", "quorin"}, {"room", "stage"}, {"shareLeg", true}})["token"];
  auto room = runner.join(stand.ws(), leg_token, {.auto_subscribe = false, .adaptive_stream = false});
  auto track = LocalVideoTrack::create(runner.factory, "screen:1", vs::new_video_track_source({1280, 720}));
  auto publication = runner.run(
      room->publish_video_track(track, {.name = "screen:1",
                                        .source = TrackSource::screenshare,
                                        .encoder_backend = quorin::rtc_binding::VideoEncoderBackend::Preencoded,
                                        .max_bitrate = 1'500'000,
                                        .max_framerate = 15}));
  ASSERT_TRUE(publication) << publication.error();

  test_support::ChildProcess viewer({"node", (stand_room_dir() / "test/viewerProcess.js").string(), stand.ws(),
                                     stand.token("petr", "stage", json{{"attributes", {{"vleg", "1"}}}})},
                                    true);
  rtc_glue_test::H264Publisher publisher(1280, 720, 1'500'000);
  ASSERT_TRUE(publisher.ready());
  json seen;
  bool key_next = true;
  const auto until = std::chrono::steady_clock::now() + 60s;
  auto next_frame = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < until) {
    if (vs::take_keyframe_request(track->source())) key_next = true;
    if (auto unit = publisher.next(key_next)) {
      key_next = false;
      vs::capture_frame(track->source(), {std::nullopt, unit->bytes, 0, 1280, 720, !unit->key,
                                          quorin::rtc_binding::EncodedVideoCodec::H264});
    }
    // The viewer reports once a second; it is read only when a report waits, so the feed keeps its pace.
    if (auto line = viewer.read_line(10ms)) {
      auto report = json::parse(*line, nullptr, false);
      if (report.is_object() && report["seen"].contains("quorin~v")) seen = report["seen"]["quorin~v"];
      if (seen.is_object() && seen.value("frames", 0) >= 10) break;
    }
    next_frame += 66ms;
    std::this_thread::sleep_until(next_frame);
  }
  ASSERT_TRUE(seen.is_object()) << "the viewer decoded nothing; the room: " << stand.admin("state").dump();
  EXPECT_GE(seen.value("frames", 0), 10);
  EXPECT_EQ(seen.value("width", 0), 1280);
  EXPECT_EQ(seen.value("height", 0), 720);

  const auto forwarded = share_track(stand);
  ASSERT_FALSE(forwarded.is_null());
  EXPECT_EQ(forwarded["kind"], "video");
  EXPECT_EQ(forwarded["name"], "screen:1");
  EXPECT_EQ(forwarded["source"], "screen_share");
  EXPECT_GE(forwarded.value("keyFrames", 0), 1);
  EXPECT_GT(forwarded.value("spsSize", 0), 0);
  EXPECT_GT(forwarded.value("packets", 0), 0);

  runner.run(room->close());
}

}  // namespace
