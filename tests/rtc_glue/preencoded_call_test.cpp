// Pre-encoded H.264 through two peer connections of one factory: OpenH264 units of a moving picture
// pushed into the video source reach the receiver's trailer transformer byte for byte, decode on the
// far side, and the rates libwebrtc allots find their way back to the publisher.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "api/make_ref_counted.h"
#include "api/stats/rtcstats_objects.h"
#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/packet_trailer.h"
#include "rtc_glue/src/peer_connection_factory.h"
#include "rtc_glue/src/rtp.h"
#include "rtc_glue/src/video_source.h"
#include "rtc_glue/src/webrtc.h"
#include "tests/rtc_glue/h264_publisher.h"
#include "tests/rtc_glue/receive_tap.h"

namespace {

using namespace std::chrono_literals;
using quorin::rtc_glue::Bytes;
using rtc_glue_test::ReceiveTap;

// Counts decoded pictures on the receiving side. OnFrame runs on a libwebrtc thread while the test
// polls the count, hence the lock. Only the pushed size counts, so a picture of another size
// cannot stand in for a pushed unit.
class DecodedFrames : public rtc::VideoSinkInterface<webrtc::VideoFrame> {
 public:
  void OnFrame(const webrtc::VideoFrame& frame) override {
    std::lock_guard guard(lock);
    if (frame.width() == 1280 && frame.height() == 720) ++full_size;
  }
  std::mutex lock;
  int full_size = 0;
};

// One end of the call: it observes its own connection and passes each ICE candidate straight to
// the other one, with no signalling channel between. The connection holds only a bare pointer to
// its observer, so a Side has to outlive the callbacks of its `pc`.
class Side : public webrtc::PeerConnectionObserver {
 public:
  void OnSignalingChange(webrtc::PeerConnectionInterface::SignalingState) override {}
  void OnDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface>) override {}
  void OnIceGatheringChange(webrtc::PeerConnectionInterface::IceGatheringState) override {}
  // The candidate belongs to the caller and is valid only during this call, while AddIceCandidate
  // wants to own one. The copy is made by writing it out as SDP text and parsing that again.
  void OnIceCandidate(const webrtc::IceCandidateInterface* candidate) override {
    std::string sdp;
    candidate->ToString(&sdp);
    if (auto copy = webrtc::CreateIceCandidate(candidate->sdp_mid(), candidate->sdp_mline_index(), sdp, nullptr)) {
      if (other) other->AddIceCandidate(std::unique_ptr<webrtc::IceCandidateInterface>(copy), [](webrtc::RTCError) {});
    }
  }
  void OnTrack(rtc::scoped_refptr<webrtc::RtpTransceiverInterface> transceiver) override {
    std::lock_guard guard(lock);
    received = transceiver->receiver();
    changed.notify_all();
  }
  rtc::scoped_refptr<webrtc::PeerConnectionInterface> pc;
  rtc::scoped_refptr<webrtc::PeerConnectionInterface> other;
  std::mutex lock;
  std::condition_variable changed;
  rtc::scoped_refptr<webrtc::RtpReceiverInterface> received;
};

// Turns the callback into a future. On success ownership of the raw pointer passes to whoever
// reads the future; null stands for failure.
class SdpDone : public webrtc::CreateSessionDescriptionObserver {
 public:
  void OnSuccess(webrtc::SessionDescriptionInterface* description) override { done.set_value(description); }
  void OnFailure(webrtc::RTCError) override { done.set_value(nullptr); }
  std::promise<webrtc::SessionDescriptionInterface*> done;
};

class SetDone : public webrtc::SetLocalDescriptionObserverInterface,
                public webrtc::SetRemoteDescriptionObserverInterface {
 public:
  void OnSetLocalDescriptionComplete(webrtc::RTCError error) override { done.set_value(error.ok()); }
  void OnSetRemoteDescriptionComplete(webrtc::RTCError error) override { done.set_value(error.ok()); }
  std::promise<bool> done;
};

// Blocks until the description is ready and returns null on failure. The callbacks arrive on the
// signalling thread, so calling this from that thread would wait forever; the same holds for the
// helpers below.
std::unique_ptr<webrtc::SessionDescriptionInterface> describe(webrtc::PeerConnectionInterface& pc, bool offer) {
  auto observer = rtc::make_ref_counted<SdpDone>();
  auto future = observer->done.get_future();
  if (offer) {
    pc.CreateOffer(observer.get(), {});
  } else {
    pc.CreateAnswer(observer.get(), {});
  }
  return std::unique_ptr<webrtc::SessionDescriptionInterface>(future.get());
}

bool set_local(webrtc::PeerConnectionInterface& pc, std::unique_ptr<webrtc::SessionDescriptionInterface> sdp) {
  auto observer = rtc::make_ref_counted<SetDone>();
  auto future = observer->done.get_future();
  pc.SetLocalDescription(std::move(sdp), rtc::scoped_refptr<webrtc::SetLocalDescriptionObserverInterface>(observer));
  return future.get();
}

// SetRemoteDescription takes ownership, so the description is copied through its SDP text. The
// caller keeps the original and can still hand it to set_local.
bool set_remote(webrtc::PeerConnectionInterface& pc, const webrtc::SessionDescriptionInterface& sdp) {
  std::string text;
  sdp.ToString(&text);
  auto observer = rtc::make_ref_counted<SetDone>();
  auto future = observer->done.get_future();
  pc.SetRemoteDescription(webrtc::CreateSessionDescription(sdp.GetType(), text),
                          rtc::scoped_refptr<webrtc::SetRemoteDescriptionObserverInterface>(observer));
  return future.get();
}

class StatsDone : public webrtc::RTCStatsCollectorCallback {
 public:
  void OnStatsDelivered(const rtc::scoped_refptr<const webrtc::RTCStatsReport>& report) override {
    done.set_value(report);
  }
  std::promise<rtc::scoped_refptr<const webrtc::RTCStatsReport>> done;
};

// Asks for the stats of this sender only and returns the first encoder name reported, or an empty
// string as long as no encoder has named itself.
std::string encoder_implementation(webrtc::PeerConnectionInterface& pc,
                                   rtc::scoped_refptr<webrtc::RtpSenderInterface> sender) {
  auto callback = rtc::make_ref_counted<StatsDone>();
  auto future = callback->done.get_future();
  pc.GetStats(sender, callback);
  const auto report = future.get();
  for (const auto* outbound : report->GetStatsOfType<webrtc::RTCOutboundRTPStreamStats>()) {
    if (outbound->encoder_implementation.is_defined()) return *outbound->encoder_implementation;
  }
  return "";
}

TEST(PreencodedCall, UnitsArriveByteForByteDecodeAndSteerThePublisher) {
  auto factory = quorin::rtc_bridge::peer_connection_factory::ffi::create_peer_connection_factory(false, false);
  auto runtime = factory->runtime();
  webrtc::PeerConnectionInterface::RTCConfiguration configuration;
  configuration.sdp_semantics = webrtc::SdpSemantics::kUnifiedPlan;
  Side offerer, answerer;
  offerer.pc = factory->peer_factory()
                   ->CreatePeerConnectionOrError(configuration, webrtc::PeerConnectionDependencies(&offerer))
                   .MoveValue();
  answerer.pc = factory->peer_factory()
                    ->CreatePeerConnectionOrError(configuration, webrtc::PeerConnectionDependencies(&answerer))
                    .MoveValue();

  auto source = quorin::rtc_glue::new_video_track_source({0, 0}, false);
  auto track = factory->peer_factory()->CreateVideoTrack("screen", source->source().get());
  webrtc::RtpTransceiverInit init;
  init.direction = webrtc::RtpTransceiverDirection::kSendOnly;
  auto transceiver = offerer.pc->AddTransceiver(track, init).MoveValue();
  std::vector<webrtc::RtpCodecCapability> h264;
  // Keeps the first H264 capability with packetization-mode 1 and no other codec, so negotiation
  // cannot settle on a format the pass-through encoder refuses.
  for (const auto& codec : factory->peer_factory()->GetRtpSenderCapabilities(cricket::MEDIA_TYPE_VIDEO).codecs) {
    if (codec.name == "H264" && codec.parameters.count("packetization-mode") &&
        codec.parameters.at("packetization-mode") == "1" && h264.empty()) {
      h264.push_back(codec);
    }
  }
  ASSERT_FALSE(h264.empty());
  ASSERT_TRUE(transceiver->SetCodecPreferences(h264).ok());
  quorin::rtc_glue::RtpSender sender(runtime, transceiver->sender(), offerer.pc);
  quorin::rtc_bridge::rtp_sender::ffi::set_video_encoder_backend(sender, 6);
  auto trailer = quorin::rtc_glue::new_sender_trailer_handler(runtime, transceiver->sender());
  // Links the source to the sender's transformer, so that the metadata given to capture_frame can
  // end up in the trailer of the outgoing frame.
  source->source()->set_packet_trailer_handler(trailer);

  // Set before any description is applied: candidates start to arrive once a local description is
  // in place, and OnIceCandidate discards them while `other` is null.
  offerer.other = answerer.pc;
  answerer.other = offerer.pc;
  auto offer = describe(*offerer.pc, true);
  ASSERT_TRUE(offer);
  // The remote end goes first for two reasons. set_local consumes the offer, and it starts
  // gathering, whose candidates the answerer can take only once it has a remote description.
  ASSERT_TRUE(set_remote(*answerer.pc, *offer));
  ASSERT_TRUE(set_local(*offerer.pc, std::move(offer)));
  auto tap = rtc::make_ref_counted<ReceiveTap>();
  DecodedFrames decoded;
  {
    // The receiver exists as soon as the offer is applied. Tap and sink are attached here, before
    // the answer lets media flow, so that the first frames are not missed.
    std::unique_lock lock(answerer.lock);
    ASSERT_TRUE(answerer.changed.wait_for(lock, 10s, [&] { return answerer.received != nullptr; }));
    answerer.received->SetDepacketizerToDecoderFrameTransformer(tap);
    static_cast<webrtc::VideoTrackInterface*>(answerer.received->track().get())->AddOrUpdateSink(&decoded, {});
  }
  auto answer = describe(*answerer.pc, false);
  ASSERT_TRUE(answer);
  ASSERT_TRUE(set_remote(*offerer.pc, *answer));
  ASSERT_TRUE(set_local(*answerer.pc, std::move(answer)));
  // The payload types are settled only by the finished negotiation. Both transformers need them to
  // tell which frames are AV1 and which get a trailer at the end.
  tap->inner_->set_codecs(answerer.received->GetParameters().codecs);

  trailer->transformer()->set_codecs(transceiver->sender()->GetParameters().codecs);

  rtc_glue_test::H264Publisher publisher;
  ASSERT_TRUE(publisher.ready());
  std::map<uint32_t, Bytes> pushed;  // by frame id
  // Incremented before use, so ids start at 1 and 0 stays free to mean a frame without a trailer.
  uint32_t frame_id = 0;
  bool key_next = true;
  // Pushes units at 30 per second until `done` or the time is up.
  const auto pump = [&](const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      // Taking the request clears it, so it is remembered in key_next until a unit really comes
      // out. A round without a unit would otherwise lose it, and the receiver would keep waiting
      // for a key frame.
      if (source->source()->take_keyframe_request()) key_next = true;
      auto unit = publisher.next(key_next);
      if (unit) {
        key_next = false;
        pushed[++frame_id] = unit->bytes;
        const quorin::rtc_glue::TrailerMetadata metadata{1'000'000 + frame_id, frame_id, {}};
        source->source()->capture_frame(
            1280, 720,
            {quorin::rtc_glue::EncodedCodec::H264,
             unit->key ? quorin::rtc_glue::EncodedFrameKind::Key : quorin::rtc_glue::EncodedFrameKind::Delta, 0},
            unit->bytes, metadata);
      }
      if (done()) return true;
      std::this_thread::sleep_for(33ms);
    }
    return false;
  };
  // Takes the lock itself, and so does the next helper. Neither may be called with its lock held;
  // the block that inspects the tap's frames therefore comes after the last use of `carried`.
  const auto decoded_count = [&] {
    std::lock_guard guard(decoded.lock);
    return decoded.full_size;
  };
  const auto carried = [&] {
    std::lock_guard guard(tap->lock_);
    return std::count_if(tap->frames.begin(), tap->frames.end(), [](const auto& frame) { return frame.first != 0; });
  };
  // Both counts are needed: pictures from the libwebrtc encoder decode too but carry no trailer,
  // and a trailer that arrives does not prove that its frame could be decoded.
  ASSERT_TRUE(pump([&] { return decoded_count() >= 30 && carried() >= 30; }, 60s))
      << "decoded " << decoded_count() << ", with a trailer " << carried();

  {
    // Frames the libwebrtc encoder made before the sender switched onto the pass-through carry no
    // trailer; every unit that did is the pushed one, byte for byte, its trailer removed.
    std::lock_guard guard(tap->lock_);
    size_t with_trailer = 0;
    for (const auto& [id, bytes] : tap->frames) {
      if (id == 0) continue;
      ++with_trailer;
      // Checked before the map is indexed, because operator[] would quietly insert an empty entry
      // for an unknown id.
      ASSERT_TRUE(pushed.contains(id));
      EXPECT_EQ(bytes, pushed[id]) << "frame id " << id;
    }
    // Guards against a loop that skipped everything and compared nothing.
    EXPECT_GE(with_trailer, 30u);
  }
  EXPECT_NE(encoder_implementation(*offerer.pc, transceiver->sender()).find("LiveKit pre-encoded passthrough"),
            std::string::npos);

  // A lower ceiling on the sender reaches the publisher as a newer, lower rate.
  uint64_t generation = 0;
  // Drains the updates already waiting and keeps the last generation, so that the comparison at
  // the end is with the state before the ceiling was lowered. With none waiting it stays 0.
  for (auto update = source->source()->take_rate_update(); update.present;
       update = source->source()->take_rate_update()) {
    generation = update.generation;
  }
  // libwebrtc accepts only parameters that come from a preceding GetParameters, so they are
  // fetched, changed and set in one go.
  auto parameters = transceiver->sender()->GetParameters();
  parameters.encodings[0].max_bitrate_bps = 300'000;
  ASSERT_TRUE(transceiver->sender()->SetParameters(parameters).ok());
  quorin::rtc_glue::RateUpdate lowered;
  EXPECT_TRUE(pump(
      [&] {
        // The rate may come down in several steps, so each new update replaces the last until one
        // is at or below 300'000. The `present` check keeps the initial empty value from passing
        // as a rate.
        const auto update = source->source()->take_rate_update();
        if (update.present) lowered = update;
        return lowered.present && lowered.bitrate_bps <= 300'000;
      },
      30s));
  EXPECT_GT(lowered.generation, generation);

  // `decoded` is destroyed before the connections, so the track has to let go of it first.
  static_cast<webrtc::VideoTrackInterface*>(answerer.received->track().get())->RemoveSink(&decoded);
  // The source keeps the sender's handler, which keeps the sender, which keeps the source's track:
  // unpublishing lets go of the handler.
  source->source()->set_packet_trailer_handler(nullptr);
  // Closing here ends the callbacks into both observers while they still exist.
  offerer.pc->Close();
  answerer.pc->Close();
}

}  // namespace
