// Pre-encoded units in a video source: their sequence, the key-frame requests and the byte budget
// of a dropped IDR on an injected clock, the rates handed to the publisher, and the frames libwebrtc
// receives from the source.
#include <gtest/gtest.h>

#include <vector>

#include "api/make_ref_counted.h"
#include "api/video/video_frame.h"
#include "api/video/video_sink_interface.h"
#include "rtc_glue/src/encoded_video_frame_buffer.h"
#include "rtc_glue/src/video_source.h"
#include "tests/rtc_glue/log_lines.h"

namespace {

using quorin::rtc_glue::EncodedCodec;
using quorin::rtc_glue::EncodedFrameKind;
using quorin::rtc_glue::EncodedRateControlState;
using quorin::rtc_glue::EncodedVideoFrameBuffer;
using quorin::rtc_glue::IdrState;
using quorin::rtc_glue::KeyframeFlag;
using quorin::rtc_glue::RateUpdate;
using rtc_glue_test::LogLines;

// The tests create encoded units against a shared rate state, which numbers them and follows the
// current IDR from request to in flight, dropped or idle. A unit reports its fate either through
// mark_sent or by being released without it, so how long a test holds a unit is part of what it
// tests. World moves the clock by hand, which makes the byte-budget deadlines exact; all times are
// in nanoseconds. The last tests send units through a real track source into a sink.
constexpr int64_t kMs = 1'000'000;

// A rate state on a clock the test moves, and units made against it.
struct World {
  // Starts above zero, because a deadline of 0 is what the state shows when no IDR is outstanding.
  int64_t now = 1'000 * kMs;
  // The clock captures this World's address, so a World must not be copied or moved, and the state
  // must not read its clock after the World is gone.
  std::shared_ptr<EncodedRateControlState> state = std::make_shared<EncodedRateControlState>([this] { return now; });
  KeyframeFlag flag = std::make_shared<std::atomic<bool>>(false);

  // A caller that ignores the result releases the unit at the end of that statement, which counts
  // as a drop. Keep the pointer to hold the unit in flight.
  rtc::scoped_refptr<EncodedVideoFrameBuffer> unit(EncodedFrameKind kind, size_t size = 1000) {
    auto payload = webrtc::EncodedImageBuffer::Create(size);
    return rtc::make_ref_counted<EncodedVideoFrameBuffer>(1280, 720, EncodedCodec::H264, kind, payload, flag, state);
  }
  // Taking consumes the request, so a second call gives false until a new one is raised.
  bool take() { return state->take_keyframe_request(flag, now); }
};

TEST(EncodedUnits, AreNumberedFromOneWhateverTheirKind) {
  World world;
  EXPECT_EQ(world.unit(EncodedFrameKind::Delta)->sequence(), 1u);
  EXPECT_EQ(world.unit(EncodedFrameKind::Key)->sequence(), 2u);
  EXPECT_EQ(world.unit(EncodedFrameKind::Delta)->sequence(), 3u);
}

TEST(KeyframeRequests, TheFirstIsTakenOnceAndOneInFlightIgnoresMore) {
  LogLines log(rtc::LS_INFO);
  World world;
  world.state->request_idr(world.flag, "external-pli-fir");
  EXPECT_EQ(world.state->snapshot().idr_state, IdrState::Requested);
  EXPECT_EQ(log.count(rtc::LS_INFO, "[share-idr] request source=external-pli-fir"), 1);
  EXPECT_TRUE(world.take());
  EXPECT_FALSE(world.take());

  // Held in a variable so that the IDR stays in flight until it is marked sent below.
  auto key = world.unit(EncodedFrameKind::Key);
  EXPECT_EQ(world.state->snapshot().idr_state, IdrState::InFlight);
  // Cleared so the size check shows that a request made during flight is not even logged.
  log.clear();
  world.state->request_idr(world.flag, "sequence-gap");
  EXPECT_EQ(log.size(), 0u);
  EXPECT_FALSE(world.take());

  key->mark_sent();
  const auto sent = world.state->snapshot();
  EXPECT_EQ(sent.idr_state, IdrState::Idle);
  EXPECT_EQ(sent.idr_deadline_ns, 0);
  EXPECT_EQ(log.count(rtc::LS_INFO, "[share-idr] accepted-by-rtp-pacer"), 1);
}

TEST(KeyframeRequests, ADroppedIdrIsAskedAgainWhenItsBytesWouldHaveBeenSent) {
  LogLines log(rtc::LS_INFO);
  World world;
  const int64_t created = world.now;
  world.unit(EncodedFrameKind::Key, 100'000);  // released unsent at once
  const auto dropped = world.state->snapshot();
  EXPECT_EQ(dropped.idr_state, IdrState::Dropped);
  // 100,000 bytes are 800,000 bits, which take 320 ms at the 2.5 Mbit/s the state uses before any
  // rate update.
  EXPECT_EQ(dropped.idr_deadline_ns, created + 320 * kMs);
  EXPECT_EQ(log.count(rtc::LS_INFO, "[share-idr] dropped-idr; retry by byte budget"), 1);

  // The deadline is inclusive: one nanosecond earlier nothing is due, and at the exact time the
  // retry is given out.
  world.now = created + 320 * kMs - 1;
  EXPECT_FALSE(world.take());
  world.now = created + 320 * kMs;
  EXPECT_TRUE(world.take());
  // The retry moves the state from Dropped back to Requested and is consumed by the same call.
  EXPECT_EQ(world.state->snapshot().idr_state, IdrState::Requested);
  EXPECT_FALSE(world.take());
}

TEST(KeyframeRequests, UnsentUnitsFollowTheirSequence) {
  World world;
  auto older_key = world.unit(EncodedFrameKind::Key);
  auto newer_key = world.unit(EncodedFrameKind::Key);
  older_key->mark_sent();  // not the IDR in flight any more
  older_key = nullptr;
  // The older key is number 1 and the IDR in flight is number 2, so neither sending nor releasing
  // the older one may change the state.
  EXPECT_EQ(world.state->snapshot().idr_state, IdrState::InFlight);

  world.unit(EncodedFrameKind::Delta);  // unsent while the IDR is in flight: nothing
  EXPECT_EQ(world.state->snapshot().idr_state, IdrState::InFlight);
  newer_key->mark_sent();
  world.unit(EncodedFrameKind::Delta);  // unsent after the IDR was accepted: a new request
  EXPECT_EQ(world.state->snapshot().idr_state, IdrState::Requested);
  EXPECT_TRUE(world.flag->load());
}

TEST(KeyframeRequests, AnEmptyKeyUnitHasNoBudget) {
  World world;
  world.unit(EncodedFrameKind::Key, 0);
  // Zero bytes need no sending time, so the deadline equals the creation time and the retry is due
  // at once.
  EXPECT_EQ(world.state->snapshot().idr_deadline_ns, world.now);
  EXPECT_TRUE(world.take());
}

TEST(Rates, ALowerRateStretchesTheRestOfTheBudget) {
  World world;
  auto key = world.unit(EncodedFrameKind::Key, 100'000);  // 320 ms at 2.5 Mbit/s
  // 100 ms of the 320 are left, which is 250,000 bits at 2.5 Mbit/s. At 1.25 Mbit/s they need 200
  // ms, counted from the moment of the update.
  world.now += 220 * kMs;
  world.state->on_rate_update(1'250'000, 30, world.now);
  EXPECT_EQ(world.state->snapshot().idr_deadline_ns, world.now + 200 * kMs);
  // The last field is the generation, which starts at 1 with the first update.
  EXPECT_EQ(world.state->take_rate_update(), (RateUpdate{true, 1'250'000, 30, 1}));
  EXPECT_EQ(world.state->take_rate_update(), RateUpdate{});
}

TEST(Rates, OnlyTheNewestUpdateIsTakenAndZeroIsNoUpdate) {
  World world;
  world.state->on_rate_update(1'000'000, 15, world.now);
  world.state->on_rate_update(2'000'000, 30, world.now);
  // A zero bitrate neither replaces the waiting update nor advances the generation, which stays at
  // 2.
  world.state->on_rate_update(0, 30, world.now);
  EXPECT_EQ(world.state->take_rate_update(), (RateUpdate{true, 2'000'000, 30, 2}));
  world.state->on_rate_update(0, 0, world.now);
  EXPECT_FALSE(world.state->take_rate_update().present);
  EXPECT_EQ(world.state->snapshot().bitrate_bps, 2'000'000u);
  // The generation the publisher holds stays current.
  world.state->set_keyframe_flag(2, true);
  EXPECT_TRUE(world.state->keyframe_flag());
}

TEST(Rates, TheKeyframeFlagHonoursOnlyTheCurrentGeneration) {
  struct Case {
    uint64_t generation;
    bool applies;
  };
  // Two updates make generation 2 current. Older numbers and one not yet issued are ignored alike.
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}}) {
    World world;
    world.state->on_rate_update(1'000'000, 30, world.now);
    world.state->on_rate_update(1'500'000, 30, world.now);
    world.state->set_keyframe_flag(c.generation, true);
    EXPECT_EQ(world.state->keyframe_flag(), c.applies) << "generation " << c.generation;
  }
  World world;
  world.state->on_rate_update(1'000'000, 30, world.now);
  world.state->set_keyframe_flag(1, true);
  // The generation is checked when the flag is set, so a newer rate does not lower a flag that is
  // already up.
  world.state->on_rate_update(900'000, 30, world.now);
  EXPECT_TRUE(world.state->keyframe_flag());
}

// Collects the frames the source hands to libwebrtc.
class FrameSink final : public rtc::VideoSinkInterface<webrtc::VideoFrame> {
 public:
  // Copying a VideoFrame shares its buffer, so the sink keeps each unit alive until frames is
  // cleared.
  void OnFrame(const webrtc::VideoFrame& frame) override { frames.push_back(frame); }
  std::vector<webrtc::VideoFrame> frames;
};

TEST(VideoTrackSource, DeliversUnitsUnchangedAndAsksForRefreshOnce) {
  LogLines log(rtc::LS_INFO);
  int64_t now = 5 * kMs;
  auto source = quorin::rtc_glue::new_video_track_source({0, 0}, false, [&now] { return now; });
  FrameSink sink;
  webrtc::VideoTrackSourceInterface* as_libwebrtc_sees_it = source->source().get();
  as_libwebrtc_sees_it->AddOrUpdateSink(&sink, {});
  const std::vector<uint8_t> bytes{0, 0, 0, 1, 0x65, 1, 2, 3};
  ASSERT_TRUE(source->source()->capture_frame(1920, 1080, {EncodedCodec::H264, EncodedFrameKind::Key, 42}, bytes,
                                              std::nullopt));
  ASSERT_EQ(sink.frames.size(), 1u);
  auto* unit = EncodedVideoFrameBuffer::from_frame_buffer(sink.frames[0].video_frame_buffer().get());
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(unit->payload()->data(), unit->payload()->data() + unit->payload()->size()), bytes);
  EXPECT_EQ(unit->frame_kind(), EncodedFrameKind::Key);
  // The source was created with size 0 by 0, so it takes its resolution from the captured frame.
  EXPECT_EQ(source->source()->video_resolution(), (quorin::rtc_glue::SourceResolution{1920, 1080}));
  // Has to come before the clear, which may release the last reference; an unsent key unit would
  // then count as a dropped IDR.
  unit->mark_sent();
  sink.frames.clear();

  source->source()->RequestRefreshFrame();
  // The second call finds the first request still pending and adds neither a request nor a log
  // line.
  source->source()->RequestRefreshFrame();
  EXPECT_TRUE(source->source()->take_keyframe_request());
  EXPECT_FALSE(source->source()->take_keyframe_request());
  EXPECT_EQ(log.count(rtc::LS_INFO, "[share-idr] request source=external-pli-fir"), 1);
  // The sink is destroyed before the source, so it must be detached first.
  as_libwebrtc_sees_it->RemoveSink(&sink);
}

TEST(VideoTrackSource, ASizeGivenAtCreationStays) {
  auto source = quorin::rtc_glue::new_video_track_source({1280, 720}, true);
  EXPECT_TRUE(source->source()->is_screencast());
  source->source()->capture_frame(640, 360, {EncodedCodec::VP8, EncodedFrameKind::Key, 1}, std::vector<uint8_t>{1},
                                  std::nullopt);
  // The smaller 640 by 360 frame does not replace a size that was given at creation.
  EXPECT_EQ(source->source()->video_resolution(), (quorin::rtc_glue::SourceResolution{1280, 720}));
}

TEST(EncodedUnits, AreNeitherDecodedNorScaled) {
  LogLines log;
  World world;
  auto first = world.unit(EncodedFrameKind::Delta);
  auto second = world.unit(EncodedFrameKind::Delta);
  auto black = first->ToI420();
  second->ToI420();
  EXPECT_EQ(black->width(), 1280);
  EXPECT_EQ(black->height(), 720);
  EXPECT_EQ(black->DataY()[0], 0);
  EXPECT_LE(log.count(rtc::LS_WARNING,
                      "EncodedVideoFrameBuffer::ToI420 cannot decode an encoded access unit; returning black frames"),
            1);
  auto same = first->CropAndScale(0, 0, 1280, 720, 640, 360);
  // The very same buffer comes back, so the width stays 1280 although 640 was asked for.
  EXPECT_EQ(same.get(), first.get());
  EXPECT_EQ(same->width(), 1280);
  EXPECT_EQ(
      log.count(rtc::LS_WARNING, "EncodedVideoFrameBuffer::CropAndScale is unsupported; returning the frame unscaled"),
      1);
  // Marked as sent so that releasing the units is not taken for a loss.
  first->mark_sent();
  second->mark_sent();
}

}  // namespace
