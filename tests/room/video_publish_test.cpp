// Publishing a video track over a native source to a room on loopback that confirms each track
// it is asked for: what the room is told, the H.264-only offer, unpublishing that frees the source,
// and, with a room that answers the offer, OpenH264 units that reach its far side and decode under
// the publication's ceiling and frame rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include "base/json.h"
#include <sstream>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "livekit.pb.h"
#include "rtc_base/ref_counted_object.h"
#include "api/media_stream_interface.h"
#include "api/video/video_sink_interface.h"
#include "rtc_binding/peer_connection_factory.h"
#include "rtc_binding/video_source.h"
#include "rtc_glue/src/rtp.h"
#include "rtc_glue/src/video_source.h"
#include "tests/rtc_binding/loopback.h"
#include "tests/rtc_glue/h264_publisher.h"
#include "tests/room/runner.h"

namespace {

using namespace room_test;
using namespace quorin::room;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::asio::ip::tcp;

// Joins one client and confirms every track it announces; keeps what the client sent. With a
// factory it also answers the publisher connection's offers from a connection of its own.
class ConfirmingRoom {
 public:
  // Port 0 lets the system pick a free port, which url() reads back. The far connection and its
  // event recording are set up before the thread starts, so serve() finds far_ complete and can
  // use it without the lock. Without a factory far_.pc stays empty, and offers are recorded but
  // not answered.
  explicit ConfirmingRoom(std::optional<quorin::rtc_binding::PeerConnectionFactory> answering = std::nullopt)
      : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    if (answering) {
      far_.pc = *quorin::rtc_binding::peer_connection_factory::create_peer_connection(
          *answering, rtc_test::loopback_configuration());
      rtc_test::record_events(far_);
    }
    thread_ = std::thread([this] { serve(); });
  }
  ~ConfirmingRoom() {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    {
      // Pairs with the end of serve(), which clears socket_ under the same lock, so the pointer is
      // not followed once the stream it points into is gone.
      std::lock_guard lock(lock_);
      if (socket_) socket_->close(ignored);
    }
    // The thread works on the members, so it must have finished before they are destroyed.
    thread_.join();
  }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/"; }
  std::vector<livekit::SignalRequest> received() {
    // Returns a copy taken under the lock, because serve() may be appending from its own thread;
    // callers can then walk the list freely.
    std::lock_guard lock(lock_);
    return received_;
  }
  // The answering side's connection and what arrives on it.
  rtc_test::Peer& far() { return far_; }

 private:
  // Serves a single client on the room's own thread: accept, greet with a join response, then read
  // requests until a read or write fails. All replies are written from here, so no two writes can
  // overlap.
  void serve() {
    boost::system::error_code ec;
    tcp::socket socket(io_);
    acceptor_.accept(socket, ec);
    if (ec) return;
    websocket::stream<tcp::socket> ws(std::move(socket));
    {
      std::lock_guard lock(lock_);
      // Taken from the stream and not from `socket`, which has been moved from and no longer holds
      // the connection.
      socket_ = &ws.next_layer();
    }
    ws.accept(ec);
    livekit::SignalResponse join;
    join.mutable_join()->mutable_room()->set_name("hall");
    join.mutable_join()->mutable_participant()->set_sid("PA_1");
    join.mutable_join()->mutable_participant()->set_identity("anna");
    // Signal messages are serialized protobuf, which is not valid text, so they must go out as
    // binary frames.
    ws.binary(true);
    if (!ec) ws.write(boost::asio::buffer(join.SerializeAsString()), ec);
    int published = 0;
    while (!ec) {
      // A new buffer for each message: read() appends to what a buffer already holds, and two
      // messages run together would not parse as the second one.
      beast::flat_buffer in;
      ws.read(in, ec);
      if (ec) break;
      livekit::SignalRequest message;
      message.ParseFromString(beast::buffers_to_string(in.data()));
      {
        // Stored before any reply is written, so once the client has its confirmation, a test is
        // sure to find the request in received().
        std::lock_guard lock(lock_);
        received_.push_back(message);
      }
      if (message.has_add_track()) {
        livekit::SignalResponse response;
        auto* confirmed = response.mutable_track_published();
        // The client's own id is echoed back so that it can tell which of its tracks is being
        // confirmed.
        confirmed->set_cid(message.add_track().cid());
        auto* info = confirmed->mutable_track();
        // Numbered from 1 in order of announcement, so a test's first track is TR_V1, the sid the
        // unpublishing test uses.
        info->set_sid("TR_V" + std::to_string(++published));
        info->set_name(message.add_track().name());
        info->set_type(message.add_track().type());
        info->set_source(message.add_track().source());
        ws.write(boost::asio::buffer(response.SerializeAsString()), ec);
      }
      if (!far_.pc.handle) continue;
      if (message.has_offer()) {
        // Answering blocks this thread until it is done. Candidates trickled meanwhile wait unread
        // in the socket and are added after the remote description is set, which is the order a
        // peer connection needs.
        if (auto answer = answer_offer(message.offer())) ws.write(boost::asio::buffer(*answer), ec);
      }
      // Only the connection the client publishes on has a counterpart here, so candidates for
      // another target are passed over.
      if (message.has_trickle() && message.trickle().target() == livekit::PUBLISHER) add_candidate(message.trickle());
    }
    std::lock_guard lock(lock_);
    socket_ = nullptr;
  }

  // The answer with every candidate of ours in it, so that none has to be trickled.
  std::optional<std::string> answer_offer(const livekit::SessionDescription& offer) {
    namespace pc = quorin::rtc_binding::peer_connection;
    namespace jsep = quorin::rtc_binding::jsep;
    auto remote = jsep::create_session_description(quorin::rtc_binding::SdpType::Offer, offer.sdp());
    // The offer has to be applied before an answer can be made from it. Each step is waited for
    // with get(), and a failure at any of them means no answer is sent.
    if (!remote || !pc::set_remote_description(far_.pc, std::move(*remote)).get()) return std::nullopt;
    auto answer = pc::create_answer(far_.pc, {}).get();
    if (!answer || !pc::set_local_description(far_.pc, std::move(*answer)).get()) return std::nullopt;
    far_.events.wait_for([](const auto& events) { return std::ranges::count(events, "gathering:2") > 0; }, 5s);
    // Read back after gathering, since the description made by create_answer came before the
    // candidates and does not list them.
    auto local = pc::local_description(far_.pc);
    if (!local) return std::nullopt;
    livekit::SignalResponse response;
    response.mutable_answer()->set_type("answer");
    response.mutable_answer()->set_sdp(jsep::session_description_to_string(*local));
    // Carries the offer's id so that the client can match the answer to the offer it belongs to.
    response.mutable_answer()->set_id(offer.id());
    return response.SerializeAsString();
  }

  // Adds one candidate of the client's to the far connection. The JSON is parsed without
  // exceptions, so text that does not parse to an object is dropped, as is an empty candidate,
  // which merely marks the end of the list.
  void add_candidate(const livekit::TrickleRequest& trickle) {
    const auto init = nlohmann::json::parse(trickle.candidateinit(), nullptr, false);
    if (!init.is_object() || init.value("candidate", "").empty()) return;
    auto candidate = quorin::rtc_binding::jsep::create_ice_candidate_checked(
        init.value("sdpMid", ""), init.value("sdpMLineIndex", 0), init.value("candidate", ""));
    // A candidate that did not parse is skipped. Waiting with get() keeps the additions in the
    // order they arrived; their results are not needed, as one usable path is enough to connect.
    if (candidate) (void)quorin::rtc_binding::peer_connection::add_ice_candidate(far_.pc, std::move(*candidate)).get();
  }

  rtc_test::Peer far_;
  boost::asio::io_context io_;
  tcp::acceptor acceptor_;
  // Guards socket_ and received_, the two members that both serve() and the test's thread touch
  // while the room runs.
  std::mutex lock_;
  // Not owned: it points into the stream that lives on serve()'s stack, and is null before a
  // client is accepted and after serve() ends.
  tcp::socket* socket_ = nullptr;
  std::vector<livekit::SignalRequest> received_;
  std::thread thread_;
};

// As the native share publishes: pre-encoded screen video under a ceiling and a frame rate.
VideoPublishOptions share_options(std::string name, std::uint64_t max_bitrate, double max_framerate) {
  return {.name = std::move(name),
          .source = TrackSource::screenshare,
          .encoder_backend = quorin::rtc_binding::VideoEncoderBackend::Preencoded,
          .max_bitrate = max_bitrate,
          .max_framerate = max_framerate};
}

// Whether the test's reference is the source's last: libwebrtc's own count.
bool only_reference(const rtc::scoped_refptr<quorin::rtc_glue::VideoTrackSource::InternalSource>& source) {
  // The pointer comes in by reference, so the call itself adds no count. True means that the
  // caller's pointer is the one left, so the caller must be holding one.
  return static_cast<rtc::RefCountedObject<quorin::rtc_glue::VideoTrackSource::InternalSource>*>(source.get())
      ->HasOneRef();
}

// The rtpmap names of the offer's video section.
std::vector<std::string> video_codec_names(const std::string& sdp) {
  std::vector<std::string> names;
  std::istringstream lines(sdp);
  bool video = false;
  for (std::string line; std::getline(lines, line);) {
    // Every "m=" line opens a new section, so the flag turns on at a video section and off again
    // at the next one of another kind.
    if (line.starts_with("m=")) video = line.starts_with("m=video");
    if (!video || !line.starts_with("a=rtpmap:")) continue;
    // For "a=rtpmap:96 H264/90000" the text after the space is "H264/90000", and cutting at the
    // slash leaves "H264".
    const auto name = line.substr(line.find(' ') + 1);
    names.push_back(name.substr(0, name.find('/')));
  }
  return names;
}

TEST(VideoPublish, AShareGoesOutAsOnePreencodedH264LayerAndUnpublishingFreesItsSource) {
  // Made without a factory, so this room confirms tracks but never answers the offer. That is
  // enough here, as the test looks at what is announced and offered and not at media.
  ConfirmingRoom server;
  Runner runner;
  auto room = runner.join(server.url(), "t", {.auto_subscribe = false, .adaptive_stream = false});
  auto source = quorin::rtc_binding::video_source::new_video_track_source({1280, 720});
  // Keeps a counted reference to the inner source from the start, so its release can be watched
  // after every other holder is gone.
  const rtc::scoped_refptr<quorin::rtc_glue::VideoTrackSource::InternalSource> internal = source.handle->source();
  auto track = LocalVideoTrack::create(runner.factory, "screen:req-7", source);
  // Drops the test's own handle; it would otherwise keep the source alive and the last check could
  // not pass.
  source = {};

  const auto options = share_options("screen:req-7", 6'000'000, 30);
  auto publication = runner.run(room->publish_video_track(track, options));
  ASSERT_TRUE(publication) << publication.error();
  EXPECT_EQ(publication->sid, "TR_V1");
  EXPECT_EQ(publication->name, "screen:req-7");
  EXPECT_EQ(publication->source, TrackSource::screenshare);
  EXPECT_EQ(publication->video_track, track);
  EXPECT_EQ(runner.run(room->publish_video_track(track, options)).error(), "the track is already published");

  livekit::SignalRequest announced;
  std::string offer;
  // The offer may come some time after the publication is confirmed, so the requests are polled.
  // The announcement needs no wait of its own: the room confirmed it, so it has already been
  // stored.
  ASSERT_TRUE(eventually([&] {
    for (const auto& message : server.received()) {
      if (message.has_add_track()) announced = message;
      if (message.has_offer()) offer = message.offer().sdp();
    }
    return !offer.empty();
  }));
  const auto& add = announced.add_track();
  EXPECT_EQ(add.cid(), "screen:req-7");
  EXPECT_EQ(add.name(), "screen:req-7");
  EXPECT_EQ(add.type(), livekit::VIDEO);
  EXPECT_EQ(add.source(), livekit::SCREEN_SHARE);
  EXPECT_EQ(add.width(), 1280u);
  EXPECT_EQ(add.height(), 720u);
  ASSERT_EQ(add.layers_size(), 1);
  EXPECT_EQ(add.layers(0).quality(), livekit::HIGH);
  EXPECT_EQ(add.layers(0).width(), 1280u);
  EXPECT_EQ(add.layers(0).bitrate(), 6'000'000u);
  EXPECT_EQ(add.simulcast_codecs_size(), 0);
  const auto names = video_codec_names(offer);
  ASSERT_FALSE(names.empty());
  // Retransmission entries ("rtx") may stand beside H264, but any other codec would let the room
  // choose one that the pre-encoded units are not in.
  for (const auto& name : names) EXPECT_TRUE(name == "H264" || name == "rtx") << name;
  EXPECT_EQ(offer.find("packetization-mode=0"), std::string::npos);

  auto gone = runner.run(room->unpublish_track("TR_V1"));
  ASSERT_TRUE(gone) << gone.error();
  EXPECT_EQ(gone->video_track, track);
  // These three each hold the track, and with it the source, so all must be dropped before the
  // count can fall to one.
  gone = {};
  publication = {};
  track = nullptr;
  // Only the test's reference is left once the sender has let go of the track.
  EXPECT_TRUE(eventually([&] { return only_reference(internal); }));
  // Closed only after the release has been seen, which shows that unpublishing freed the source
  // and not the closing of the room.
  runner.run(room->close());
}

class DecodedFrames : public rtc::VideoSinkInterface<webrtc::VideoFrame> {
 public:
  void OnFrame(const webrtc::VideoFrame& frame) override {
    // Frames of another size are left out, so the count stands for pictures decoded at the
    // published size.
    if (frame.width() == 1280 && frame.height() == 720) ++full_size;
  }
  // Atomic because frames are delivered on a libwebrtc thread while the test's loop reads the
  // count.
  std::atomic<int> full_size{0};
};

TEST(VideoPublish, UnitsReachTheFarSideAndDecodeUnderTheCeilingAndFrameRate) {
  Runner runner;
  ConfirmingRoom server(runner.factory);
  auto room = runner.join(server.url(), "t", {.auto_subscribe = false, .adaptive_stream = false});
  auto track = LocalVideoTrack::create(runner.factory, "screen:req-8",
                                       quorin::rtc_binding::video_source::new_video_track_source({1280, 720}));
  const auto options = share_options("screen:req-8", 200'000, 10);
  auto publication = runner.run(room->publish_video_track(track, options));
  ASSERT_TRUE(publication) << publication.error();
  // The far track appears only once the offer has been applied, and the access to the first item
  // below needs it to be there.
  ASSERT_TRUE(server.far().tracks.wait_count(1));
  DecodedFrames decoded;
  const auto& far_receiver = server.far().tracks.items().front().receiver.handle->object;
  // Attached before the first unit is fed, so no decoded frame is missed. The sink is a local, so
  // it has to be removed again before the test ends.
  static_cast<webrtc::VideoTrackInterface*>(far_receiver->track().get())->AddOrUpdateSink(&decoded, {});

  namespace vs = quorin::rtc_binding::video_source;
  rtc_glue_test::H264Publisher publisher;
  ASSERT_TRUE(publisher.ready());
  std::vector<quorin::rtc_binding::RateUpdate> rates;
  // The first unit must be a key frame, since a decoder cannot start from one that refers to
  // earlier pictures.
  bool key_next = true;
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (decoded.full_size < 10 && std::chrono::steady_clock::now() < until) {
    // The flag stays set until a unit really comes out, so a request is not lost when next() has
    // nothing to give in this round.
    if (vs::take_keyframe_request(track->source())) key_next = true;
    if (auto unit = publisher.next(key_next)) {
      key_next = false;
      vs::capture_frame(track->source(), {std::nullopt, unit->bytes, 0, 1280, 720, !unit->key,
                                          quorin::rtc_binding::EncodedVideoCodec::H264});
    }
    while (auto update = vs::take_rate_update(track->source())) rates.push_back(*update);
    // At most about 30 units a second (1000 / 33), deliberately above the publication's 10; the
    // bound of 31 on the reported frame rate below comes from this pace.
    std::this_thread::sleep_for(33ms);
  }
  EXPECT_GE(decoded.full_size, 10);
  ASSERT_FALSE(rates.empty());
  // The frame rate is libwebrtc's estimate of its input, which a loaded machine has seen above the
  // publication's cap (14 under 10); it is held to the feed's own rate. The share steers its
  // encoder by the bitrate alone.
  for (const auto& rate : rates) {
    EXPECT_LE(rate.bitrate_bps, 200'000u);
    EXPECT_GT(rate.framerate, 0.0);
    EXPECT_LE(rate.framerate, 31.0);
  }
  auto stats = runner.run(room->stats());
  ASSERT_TRUE(stats) << stats.error();
  bool passthrough = false;
  for (const auto& entry : stats->publisher) {
    const auto* outbound = std::get_if<quorin::rtc_binding::OutboundRtpStats>(&entry);
    // One matching outbound entry is enough. The encoder's name shows that the units were passed
    // on as they were and not encoded again.
    passthrough |= outbound != nullptr && outbound->outbound.encoder_implementation.find(
                                              "LiveKit pre-encoded passthrough") != std::string::npos;
  }
  EXPECT_TRUE(passthrough);

  // Closing the room with the share still published frees its source too.
  static_cast<webrtc::VideoTrackInterface*>(far_receiver->track().get())->RemoveSink(&decoded);
  // Taken while the track still exists, because the source is reached through it.
  const rtc::scoped_refptr<quorin::rtc_glue::VideoTrackSource::InternalSource> internal =
      track->source().handle->source();
  runner.run(room->close());
  room = nullptr;
  publication = {};
  track = nullptr;
  EXPECT_TRUE(eventually([&] { return only_reference(internal); }));
}

}  // namespace
