// Pre-encoded video through the binding layer: a source's key-frame and rate controls on an
// injected clock, the timing records of the trailer handlers, and two peer connections of one
// factory carrying OpenH264 units byte for byte, with loss, a lowered ceiling and unpublishing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "api/media_stream_interface.h"
#include "rtc_base/ref_counted_object.h"
#include "api/video/video_sink_interface.h"
#include "rtc_binding/packet_trailer.h"
#include "rtc_binding/rtp_transceiver.h"
#include "rtc_binding/stats_request.h"
#include "rtc_binding/video_source.h"
#include "rtc_glue/src/packet_trailer.h"
#include "rtc_glue/src/peer_connection_factory.h"
#include "rtc_glue/src/rtp.h"
#include "rtc_glue/src/video_source.h"
#include "tests/rtc_binding/loopback.h"
#include "tests/rtc_glue/h264_publisher.h"
#include "tests/rtc_glue/log_lines.h"
#include "tests/rtc_glue/receive_tap.h"

namespace {

using namespace rtc_test;
namespace rb = quorin::rtc_binding;
namespace pc = quorin::rtc_binding::peer_connection;
namespace vs = quorin::rtc_binding::video_source;
using quorin::rtc_glue::Bytes;
using rb::FrameTimingStage;

// One millisecond in the nanoseconds the injected clock counts, so 320 * kMs is 320,000,000.
constexpr int64_t kMs = 1'000'000;

// A binding source over a glue source whose clock the test moves.
struct ClockedSource {
  // Declared before `source` because members are initialised in order and the source's clock reads
  // this one. It starts at one second, not zero, and moves only when a test assigns to it.
  int64_t now = 1'000 * kMs;
  // The clock lambda captures `this`, so the source sees whatever `now` holds at the moment it
  // asks. For the same reason the struct has to stay where it was built: a copy's source would go
  // on reading the first object's clock.
  rb::VideoSource source{std::make_shared<std::atomic<uint64_t>>(0),
                         quorin::rtc_glue::new_video_track_source({1280, 720}, true, [this] { return now; })};
  // Reaches past the binding to the glue's own rate state, so a test can feed it updates and read
  // its flag with no encoder and no connection behind it.
  quorin::rtc_glue::EncodedRateControlState& rates() { return *source.handle->source()->rate_state(); }
};

// The sixth field is the delta flag: false makes this a key unit, just as `!unit->key` does in the
// call test below. There is no metadata, so the unit carries no frame id. Callers pass filler
// bytes, since these tests look at sizes and counters and decode nothing.
rb::EncodedVideoFrame key_unit(const Bytes& payload) {
  return {std::nullopt, payload, 0, 1280, 720, false, rb::EncodedVideoCodec::H264};
}

// A copy shares both the glue source and the capture counter with its original: one unit through
// the copy and one through the original give 1 + 1 = 2 on the same counter.
TEST(VideoSource, ResolutionAndCountSharedByCopies) {
  auto source = vs::new_video_track_source({1920, 1080});
  EXPECT_EQ(vs::video_resolution(source), (rb::VideoResolution{1920, 1080}));
  const auto copy = source;
  const Bytes payload(100, 0x11);
  EXPECT_TRUE(vs::capture_frame(copy, key_unit(payload)));
  EXPECT_TRUE(vs::capture_frame(source, key_unit(payload)));
  EXPECT_EQ(source.frames_captured->load(), 2u);
  // No rate was ever reported to this source, so there is no update to take: the answer is absent,
  // not a record of zeros.
  EXPECT_FALSE(vs::take_rate_update(source).has_value());
}

TEST(VideoSource, NullHandleIsFatalNamingTheSource) {
  // A default-built source has a counter but no handle, so `frames_captured` can be read even
  // though calls that need the glue throw.
  rb::VideoSource empty;
  EXPECT_THROW(vs::take_keyframe_request(empty), rb::native::FatalError);
  EXPECT_EQ(empty.frames_captured->load(), 0u);
  EXPECT_THROW(vs::capture_frame(empty, key_unit(Bytes(4))), rb::native::FatalError);
  EXPECT_EQ(empty.frames_captured->load(), 1u);  // counted before the handle is read
}

// Taking a request clears it, so one request yields one true. The second half then shows the
// source raising a request by itself, without the far end, when a key unit it accepted was never
// sent.
TEST(VideoSource, AKeyRequestIsTakenOnceAndADroppedIdrIsAskedAgainByItsBudget) {
  rtc_glue_test::LogLines log(rtc::LS_INFO);
  ClockedSource clocked;
  // What libwebrtc calls for a PLI or FIR from the far end.
  clocked.source.handle->source()->RequestRefreshFrame();
  EXPECT_EQ(log.count(rtc::LS_INFO, "[share-idr] request source=external-pli-fir"), 1);
  EXPECT_TRUE(vs::take_keyframe_request(clocked.source));
  EXPECT_FALSE(vs::take_keyframe_request(clocked.source));

  // No sink: the 100,000-byte key unit dies unsent, 320 ms of budget at 2.5 Mbit/s.
  const int64_t created = clocked.now;
  // The wait is the time the unit would need on the wire: 100,000 bytes are 800,000 bits, and at
  // 2,500,000 bits per second that is 0.32 s. The capture still returns true, so the return value
  // does not tell a publisher that the unit was dropped.
  EXPECT_TRUE(vs::capture_frame(clocked.source, key_unit(Bytes(100'000, 0x22))));
  // One nanosecond short of the budget there is no request yet; at exactly 320 ms, below, there
  // is. The deadline is therefore inclusive, and a change from >= to > would show here.
  clocked.now = created + 320 * kMs - 1;
  EXPECT_FALSE(vs::take_keyframe_request(clocked.source));
  clocked.now = created + 320 * kMs;
  EXPECT_TRUE(vs::take_keyframe_request(clocked.source));
  EXPECT_FALSE(vs::take_keyframe_request(clocked.source));
}

// Only the latest update is kept for the publisher, and a verdict on trust counts only when it
// names the generation of that update. This protects against a publisher answering for a rate that
// has since been replaced.
TEST(VideoSource, RatesAreTakenOnceAndTrustFollowsOnlyTheCurrentGeneration) {
  ClockedSource clocked;
  clocked.rates().on_rate_update(1'000'000, 30, clocked.now);
  clocked.rates().on_rate_update(800'000, 24, clocked.now);
  // The first update was overwritten before it was taken, yet it used up generation 1, so the one
  // that comes out is generation 2. A gap in generations tells the reader that updates were
  // skipped.
  EXPECT_EQ(vs::take_rate_update(clocked.source), (rb::RateUpdate{800'000, 24, 2}));
  EXPECT_FALSE(vs::take_rate_update(clocked.source).has_value());

  struct Case {
    uint64_t generation;
    bool trusted;
    bool expected;
  };
  // The cases run in order on one state, so each expects what the one before left behind. The
  // current generation is 2: trusting 0, 1 and the not yet issued 3 leaves the flag down, trusting
  // 2 raises it, distrusting 1 and 0 changes nothing, and distrusting 2 lowers it again.
  // Reordering the cases would change the expected values.
  for (const Case c : {Case{0, true, false}, Case{1, true, false}, Case{3, true, false}, Case{2, true, true},
                       Case{1, false, true}, Case{0, false, true}, Case{2, false, false}}) {
    vs::set_rate_controller_trusted(clocked.source, c.generation, c.trusted);
    EXPECT_EQ(clocked.rates().keyframe_flag(), c.expected) << "generation " << c.generation;
  }
}

// The glue passes the stage as a bare integer and uses frame id 0 for "no id". Kind 0 becomes
// Received and 1 becomes Ready, while 2, 3 and even 255 become Sent, so an unexpected kind does
// not fail. Id 0 turns into an absent id, and 7 stays 7.
TEST(PacketTrailer, GlueTimingRecordsBecomeTheLayersRecords) {
  struct Case {
    int32_t kind;
    uint32_t frame_id;
    rb::FrameTiming expected;
  };
  const Case cases[] = {
      {0, 7, {FrameTimingStage::Received, 5, 9, 7u}},
      {1, 0, {FrameTimingStage::Ready, 5, 9, std::nullopt}},
      {2, 1, {FrameTimingStage::Sent, 5, 9, 1u}},
      {3, 1, {FrameTimingStage::Sent, 5, 9, 1u}},
      {255, 0, {FrameTimingStage::Sent, 5, 9, std::nullopt}},
  };
  for (const auto& c : cases) {
    // The two middle values differ, 5 and 9, so a conversion that swapped them would fail.
    EXPECT_EQ(rb::packet_trailer::timing_from_glue({c.kind, 5, 9, c.frame_id}), c.expected) << "kind " << c.kind;
  }
}

// Counts decoded frames that arrive at the published size. Frames are delivered on a libwebrtc
// thread while the test thread polls `count()`, so both sides take the lock. A frame of another
// size is not counted, which would leave the test waiting until its time limit.
class DecodedFrames : public rtc::VideoSinkInterface<webrtc::VideoFrame> {
 public:
  void OnFrame(const webrtc::VideoFrame& frame) override {
    std::lock_guard guard(lock);
    if (frame.width() == 1280 && frame.height() == 720) ++full_size;
  }
  int count() {
    std::lock_guard guard(lock);
    return full_size;
  }
  std::mutex lock;
  int full_size = 0;
};

// Adds up the request lines over the listed causes. A taken request does not say what raised it,
// so only the sum can be compared with the number of requests taken.
int request_lines(rtc_glue_test::LogLines& log) {
  int found = 0;
  for (const char* source :
       {"external-pli-fir", "unsent-delta-destructor", "sequence-gap", "empty-payload", "rtp-callback-rejected"}) {
    found += log.count(rtc::LS_INFO, std::string("[share-idr] request source=") + source);
  }
  return found;
}

// The order of the setup matters. Codec preference, encoder backend and the sender's trailer
// handler are in place before the negotiation; the receiving tap, its handler and the sink can
// only be attached once the track has arrived, and all are attached before the first unit is
// pushed, so no early frame escapes the records.
TEST(PreencodedVideoCall, UnitsArriveByteForByteAndThePublisherIsSteeredThroughTheBinding) {
  auto factory = rb::peer_connection_factory::create_peer_connection_factory(false, false);
  Peer offerer, answerer;
  offerer.pc = *rb::peer_connection_factory::create_peer_connection(factory, loopback_configuration());
  answerer.pc = *rb::peer_connection_factory::create_peer_connection(factory, loopback_configuration());
  record_events(offerer);
  record_events(answerer);

  auto source = vs::new_video_track_source({1280, 720});
  // A reference of the test's own, independent of the binding's handle. It keeps the source
  // readable after `source` is emptied, and the last check of the test is that this reference is
  // the only one left.
  const rtc::scoped_refptr<quorin::rtc_glue::VideoTrackSource::InternalSource> internal = source.handle->source();
  auto track = rb::peer_connection_factory::create_video_track(factory, "screen:1", source);
  auto transceiver =
      pc::add_transceiver(offerer.pc, rb::RtcMediaTrack{track}, {rb::RtpTransceiverDirection::SendOnly, {"share"}, {}});
  ASSERT_TRUE(transceiver) << rb::display(transceiver.error());
  const auto codecs = packetized_h264(factory);
  ASSERT_FALSE(codecs.empty());
  // The published units are H264 already, so the negotiation must not settle on another codec.
  ASSERT_TRUE(rb::rtp_transceiver::set_codec_preferences(*transceiver, codecs));
  auto sender = rb::rtp_transceiver::sender(*transceiver);
  // Selects the encoder that passes units on as they are. The byte comparison below depends on it,
  // and the sender's statistics are searched for its name.
  rb::rtp_sender::set_video_encoder_backend(sender, rb::VideoEncoderBackend::Preencoded);
  auto trailer = rb::packet_trailer::new_packet_trailer_handler_for_sender(factory, sender);
  Recorder<rb::FrameTiming> published;
  rb::packet_trailer::set_publish_timing_observer(trailer,
                                                  std::make_shared<std::function<void(const rb::FrameTiming&)>>(
                                                      [&](const rb::FrameTiming& timing) { published.push(timing); }));
  vs::set_packet_trailer_handler(source, trailer);

  ASSERT_TRUE(negotiate(offerer, answerer));
  ASSERT_TRUE(answerer.tracks.wait_count(1));
  const auto arrived = answerer.tracks.items().front();
  ASSERT_TRUE(std::holds_alternative<rb::RtcVideoTrack>(arrived.track));
  // The receiver's trailer transformer sits inside a tap that records what goes on to the decoder.
  auto tap = rtc::make_ref_counted<rtc_glue_test::ReceiveTap>();
  // A reference into `arrived`, which lives to the end of the test, so the receiver stays valid
  // for the handler and the sink.
  const auto& receiver_object = arrived.receiver.handle->object;
  receiver_object->SetDepacketizerToDecoderFrameTransformer(tap);
  rb::PacketTrailerHandler received{std::make_shared<quorin::rtc_glue::PacketTrailerHandler>(
      factory.handle->runtime(), tap->inner_, nullptr, receiver_object)};
  Recorder<rb::FrameTiming> subscribed;
  rb::packet_trailer::set_subscribe_timing_observer(
      received, std::make_shared<std::function<void(const rb::FrameTiming&)>>([&](const rb::FrameTiming& timing) {
        // Recorded before the early return, so Received is kept as well as Ready.
        subscribed.push(timing);
        // Ready comes just before the frame goes on, on the same thread.
        if (timing.stage != FrameTimingStage::Ready) return;
        std::lock_guard guard(tap->lock_);
        // Hands the id to the tap for the frame that follows. Zero stands for a frame without a
        // trailer id, and the checks below skip such frames.
        tap->pending_id = timing.frame_id.value_or(0);
      }));
  rb::video_track::set_packet_trailer_handler(std::get<rb::RtcVideoTrack>(arrived.track), received);
  DecodedFrames decoded;
  auto* remote_video = static_cast<webrtc::VideoTrackInterface*>(receiver_object->track().get());
  remote_video->AddOrUpdateSink(&decoded, {});

  rtc_glue_test::LogLines log(rtc::LS_INFO);
  rtc_glue_test::H264Publisher publisher;
  ASSERT_TRUE(publisher.ready());
  // The test's own copy of each unit, kept because the receiving side is compared with it much
  // later.
  std::map<uint32_t, Bytes> pushed;  // by frame id
  uint32_t frame_id = 0;
  // A decoder cannot start on a delta unit, so the first one asked for is a key unit.
  bool key_next = true;
  int requests_taken = 0;
  // Pushes units at 30 per second until `done` or the time is up; every request is taken once.
  const auto pump = [&](const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (vs::take_keyframe_request(source)) {
        ++requests_taken;
        key_next = true;
        EXPECT_FALSE(vs::take_keyframe_request(source));
      }
      // `key_next` is cleared only when a unit really came out. If the publisher has nothing
      // ready, the wish for a key unit survives to the next turn.
      if (auto unit = publisher.next(key_next)) {
        key_next = false;
        // The increment comes first, so ids start at 1 and never collide with 0, which means "no
        // id".
        pushed[++frame_id] = unit->bytes;
        rb::FrameMetadata metadata{1'000'000 + frame_id, frame_id, std::nullopt};
        vs::capture_frame(source, {metadata, unit->bytes, 0, 1280, 720, !unit->key, rb::EncodedVideoCodec::H264});
      }
      // Tested after the push, so a condition that already holds still sends the unit of this
      // turn, if there is one.
      if (done()) return true;
      std::this_thread::sleep_for(33ms);
    }
    return false;
  };
  const auto carried = [&] {
    std::lock_guard guard(tap->lock_);
    return std::count_if(tap->frames.begin(), tap->frames.end(), [](const auto& frame) { return frame.first != 0; });
  };
  // Both counts are needed: frames could decode without a trailer, and trailers could arrive on
  // frames that do not decode. Thirty units take about one second at 33 ms each; the minute leaves
  // room for a slow start.
  ASSERT_TRUE(pump([&] { return decoded.count() >= 30 && carried() >= 30; }, 60s))
      << "decoded " << decoded.count() << ", with a trailer " << carried();
  {
    std::lock_guard guard(tap->lock_);
    for (const auto& [id, bytes] : tap->frames) {
      if (id == 0) continue;
      // Checked before the lookup because `pushed[id]` would insert an empty entry for an unknown
      // id and hide the real problem.
      ASSERT_TRUE(pushed.contains(id));
      EXPECT_EQ(bytes, pushed[id]) << "frame id " << id;
    }
  }
  // The sender's report holds its own stream and what that stream refers to, nothing of the
  // connection's other entries; the whole connection's report has them.
  auto stats = rb::rtp_sender::get_stats(sender).get();
  ASSERT_TRUE(stats) << stats.error().message;
  // Counted because the loop alone would also pass on an empty report; exactly one is expected for
  // the single encoding.
  size_t outbound = 0;
  for (const auto& entry : *stats) {
    EXPECT_FALSE(std::holds_alternative<rb::PeerConnectionStats>(entry));
    EXPECT_FALSE(std::holds_alternative<rb::InboundRtpStats>(entry));
    if (const auto* sent = std::get_if<rb::OutboundRtpStats>(&entry)) {
      ++outbound;
      EXPECT_EQ(sent->stream.kind, "video");
      EXPECT_NE(sent->outbound.encoder_implementation.find("LiveKit pre-encoded passthrough"), std::string::npos);
    }
    if (const auto* codec = std::get_if<rb::CodecStats>(&entry)) {
      EXPECT_EQ(codec->codec.mime_type, "video/H264");
    }
  }
  EXPECT_EQ(outbound, 1U);
  auto whole = pc::get_stats(offerer.pc).get();
  ASSERT_TRUE(whole) << whole.error().message;
  EXPECT_TRUE(
      std::ranges::any_of(*whole, [](const auto& e) { return std::holds_alternative<rb::PeerConnectionStats>(e); }));
  auto far = pc::get_stats(answerer.pc).get();
  ASSERT_TRUE(far) << far.error().message;
  EXPECT_TRUE(std::ranges::any_of(*far, [](const auto& e) {
    const auto* in = std::get_if<rb::InboundRtpStats>(&e);
    return in && in->stream.kind == "video" && in->inbound.frames_decoded > 0;
  }));

  // Reduces the records to the set of stages seen on frames with an id, because their number and
  // interleaving depend on timing. Comparing whole sets also catches a stage too many, such as
  // Sent on the receiving side.
  const auto stages = [](Recorder<rb::FrameTiming>& recorder) {
    std::set<FrameTimingStage> seen;
    for (const auto& timing : recorder.items()) {
      if (timing.frame_id) seen.insert(timing.stage);
    }
    return seen;
  };
  EXPECT_EQ(stages(published),
            (std::set<FrameTimingStage>{FrameTimingStage::Received, FrameTimingStage::Ready, FrameTimingStage::Sent}));
  EXPECT_EQ(stages(subscribed), (std::set<FrameTimingStage>{FrameTimingStage::Received, FrameTimingStage::Ready}));

  // Frames lost before the decoder, and the far end asks for a key frame over RTCP: the request
  // reaches the publisher, each taken once.
  const int taken_before = requests_taken;
  // Both counters have been running since the first unit, so from here on only their growth is
  // compared.
  const int lines_before = request_lines(log);
  {
    std::lock_guard guard(tap->lock_);
    tap->drop_next = 3;
  }
  remote_video->GetSource()->GenerateKeyFrame();
  ASSERT_TRUE(pump(
      [&] {
        return log.count(rtc::LS_INFO, "[share-idr] request source=external-pli-fir") > 0 &&
               requests_taken > taken_before;
      },
      30s))
      << "requests " << request_lines(log) - lines_before << ", taken " << requests_taken - taken_before << ", decoded "
      << decoded.count();
  // The pump looks for a request at the start of a turn, so one raised later in its last turn is
  // still waiting. Left there, the log would show one request more than was taken.
  if (vs::take_keyframe_request(source)) ++requests_taken;
  EXPECT_EQ(requests_taken - taken_before, request_lines(log) - lines_before);

  // A lower ceiling on the sender reaches the publisher as a newer, lower rate it may trust.
  uint64_t generation = 0;
  while (auto update = vs::take_rate_update(source)) generation = update->generation;
  // The parameters are read, changed and written back whole, because libwebrtc accepts only a set
  // that carries the transaction id of the latest read.
  auto parameters = rb::rtp_sender::get_parameters(sender);
  for (auto& encoding : parameters.encodings) encoding.max_bitrate = 300'000;
  ASSERT_TRUE(rb::rtp_sender::set_parameters(sender, std::move(parameters)));
  std::optional<rb::RateUpdate> lowered;
  EXPECT_TRUE(pump(
      [&] {
        // Keeps the newest update and goes on while its rate is above the ceiling, since the
        // estimate may step down in several updates. The loop before this emptied the old ones, so
        // `generation` is the last one from before the change.
        if (auto update = vs::take_rate_update(source)) lowered = update;
        return lowered && lowered->bitrate_bps <= 300'000;
      },
      30s));
  ASSERT_TRUE(lowered);
  EXPECT_GT(lowered->generation, generation);
  // The generation has to be the current one, or the verdict would be ignored and the flag stay
  // down.
  vs::set_rate_controller_trusted(source, lowered->generation, true);
  EXPECT_TRUE(internal->rate_state()->keyframe_flag());

  // Unpublishing: once the track leaves and the handler is let go, nothing holds the source.
  remote_video->RemoveSink(&decoded);
  // Done while the sender and the connection are still alive; the handles that may keep the source
  // are emptied one by one afterwards.
  ASSERT_TRUE(pc::remove_track(offerer.pc, sender));
  vs::clear_packet_trailer_handler(source);
  trailer = {};
  sender = {};
  // An expected value has no empty state, so an error is assigned to destroy the transceiver it
  // held.
  transceiver = std::unexpected(rb::RtcError{});
  track = {};
  source = {};
  pc::close(offerer.pc);
  pc::close(answerer.pc);
  offerer.pc = {};
  answerer.pc = {};
  // The source is libwebrtc's own reference-counted object; only the test's reference may remain.
  const auto only_ours = [&] {
    return static_cast<rtc::RefCountedObject<quorin::rtc_glue::VideoTrackSource::InternalSource>*>(internal.get())
        ->HasOneRef();
  };
  // The last references may be dropped on libwebrtc's own threads, so the count is polled for up
  // to ten seconds instead of being read once. The check after the loop reads it again and fails
  // if the time ran out.
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!only_ours() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(only_ours());
}

}  // namespace
