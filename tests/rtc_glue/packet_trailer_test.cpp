// The packet trailer: its bytes, what a receiver removes and what it leaves exactly as received, the
// bounded metadata store, and the transformer's path with its timing reports.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "api/make_ref_counted.h"
#include "modules/rtp_rtcp/source/rtp_video_header.h"
#include "rtc_glue/src/packet_trailer.h"
#include "rtc_glue/src/trailer_format.h"
#include "tests/rtc_glue/log_lines.h"

namespace {

using quorin::rtc_glue::Bytes;
using quorin::rtc_glue::PacketTrailerTransformer;
using quorin::rtc_glue::TrailerMetadata;
using rtc_glue_test::LogLines;

Bytes repeat(size_t n, uint8_t byte = 0x5A) { return Bytes(n, byte); }

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The expected bytes show the layout. Record bytes are stored complemented, so id 7 reads FF FF FF
// F8. The length byte 0xF4 is the complement of 11, which counts the whole trailer: six bytes of
// frame-id record, the length byte itself and the four plain magic bytes.
TEST(TrailerBytes, AFrameIdAloneIsElevenBytes) {
  const auto built = quorin::rtc_glue::build_trailer_payload(0, 7, {});
  EXPECT_EQ(built.bytes, (Bytes{0xFD, 0xFB, 0xFF, 0xFF, 0xFF, 0xF8, 0xF4, 0x4C, 0x4B, 0x54, 0x53}));
  // A timestamp of 0 gets no record of its own, and a missing record parses back as 0, so the
  // round trip still compares equal.
  EXPECT_EQ(quorin::rtc_glue::parse_packet_trailer(built.bytes), (TrailerMetadata{0, 7, {}}));
}

// The one-byte length caps a trailer at 255 bytes. The length byte and magic take 5, the timestamp
// record 10, the frame-id record 6 and the user-data header 2. With both other records present,
// 255 - 5 - 10 - 6 - 2 leaves 232 bytes for user data; with neither, 248; with the timestamp
// alone, 238.
TEST(TrailerBytes, UserDataFitsTheRoomTheOtherRecordsLeave) {
  struct Case {
    uint64_t user_timestamp;
    uint32_t frame_id;
    size_t data;
    size_t trailer;  // 0: no trailer
    bool dropped;
    // The largest user data that would fit beside the other records. It is reported whether or not
    // anything was dropped, even for empty data.
    size_t budget;
  };
  const Case cases[] = {
      {0x0102030405060708, 9, 232, 255, false, 232},
      {0x0102030405060708, 9, 233, 21, true, 232},
      {0, 0, 249, 0, true, 248},
      {0, 0, 248, 255, false, 248},
      {5, 0, 0, 15, false, 238},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const Bytes data = repeat(c.data);
    const auto built = quorin::rtc_glue::build_trailer_payload(c.user_timestamp, c.frame_id, data);
    EXPECT_EQ(built.bytes.size(), c.trailer);
    EXPECT_EQ(built.dropped_user_data.has_value(), c.dropped);
    EXPECT_EQ(built.budget, c.budget);
    // In the 249-byte case the user data was the only record. Once it is dropped no record
    // remains, so nothing is built and there is nothing to parse.
    if (c.trailer == 0) continue;
    const auto parsed = quorin::rtc_glue::parse_packet_trailer(built.bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->user_timestamp, c.user_timestamp);
    EXPECT_EQ(parsed->frame_id, c.frame_id);
    // User data over the budget is left out whole, never cut to size, while the timestamp and
    // frame id still travel: 10 + 6 + 5 gives the 21 bytes of the second case.
    EXPECT_EQ(parsed->user_data, c.dropped ? Bytes{} : data);
  }
}

TEST(TrailerReceive, MalformedTrailersLeaveThePayloadAsReceived) {
  const Bytes body{0, 0, 0, 1, 0x65, 0x11};
  const Bytes magic{0x4C, 0x4B, 0x54, 0x53};
  // Each fixture breaks one rule and keeps the rest valid where it can. Complemented length bytes:
  // 0xFA is 5, a trailer without records; 0xFB is 4, less than its own footer; 0xF0 is 15, more
  // than the six bytes present. In the last two the lengths add up, 3 + 5 = 8 and 6 + 5 = 11, so
  // only the record contents are at fault.
  const std::vector<std::pair<const char*, Bytes>> fixtures = {
      {"no magic", join({body, {0xF4, 0x4C, 0x4B, 0x54, 0x52}})},
      {"too short", {0x4B, 0x54, 0x53}},
      {"records area empty", join({body, {0xFA}, magic})},
      {"length byte below five", join({body, {0xFB}, magic})},
      {"length byte 0xFF", join({body, {0xFF}, magic})},
      {"longer than the payload", join({{0x01}, {0xF0}, magic})},
      {"unknown tags only", join({body, {0xF0, 0xFE, 0x00, 0xF7}, magic})},
      {"timestamp record of length four", join({body, {0xFE, 0xFB, 1, 2, 3, 4, 0xF4}, magic})},
  };
  for (const auto& [name, payload] : fixtures) {
    SCOPED_TRACE(name);
    // An empty result tells the caller to go on with the payload it already holds; no partly
    // stripped copy comes back.
    EXPECT_FALSE(quorin::rtc_glue::strip_trailer(payload));
  }
}

TEST(TrailerReceive, RecordsBeforeAnOverlongOneStandAndTheLastUserDataWins) {
  // The second record's length byte 0xF0 claims 15 bytes where one is left. Parsing ends there and
  // keeps the frame id already read. The outer length 0xF1, 14 bytes, was valid, so the whole
  // trailer is removed, including the broken record.
  const Bytes body{9, 9};
  // frame id 7, then a user-data record claiming more bytes than the area holds.
  const Bytes cut = join({body, {0xFD, 0xFB, 0xFF, 0xFF, 0xFF, 0xF8, 0xFC, 0xF0, 0x00}, {0xF1}, {'L', 'K', 'T', 'S'}});
  const auto stripped = quorin::rtc_glue::strip_trailer(cut);
  ASSERT_TRUE(stripped);
  EXPECT_EQ(stripped->payload, body);
  EXPECT_EQ(stripped->metadata.frame_id, 7u);

  // Two user-data records of one byte each, holding 1 and 2 once complemented. The later one
  // replaces the earlier; they are not joined.
  const Bytes twice = join({body, {0xFC, 0xFE, 0xFE}, {0xFC, 0xFE, 0xFD}, {0xF4}, {'L', 'K', 'T', 'S'}});
  const auto second = quorin::rtc_glue::strip_trailer(twice);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->metadata.user_data, (Bytes{0x02}));
}

TEST(TrailerAv1, TheObuGoesAfterTheSequenceHeaderOrFirst) {
  const Bytes trailer = quorin::rtc_glue::build_trailer_payload(0, 7, {}).bytes;
  const Bytes obu = quorin::rtc_glue::build_trailer_obu(trailer);
  // An OBU header byte, a size byte, a metadata type byte and then the trailer. The size counts
  // what follows it, so the type byte is included: 1 + 11 = 12, small enough for a single LEB128
  // byte.
  EXPECT_EQ(obu.size(), 1 + 1 + 1 + trailer.size());
  EXPECT_EQ(obu[0], 0x2A);
  EXPECT_EQ(obu[1], 1 + trailer.size());
  EXPECT_EQ(obu[2], 0x1F);

  const Bytes delimiter{0x12, 0x00};
  const Bytes sequence_header{0x0A, 0x01, 0xAA};
  const Bytes frame{0x32, 0x01, 0xBB};
  // A decoder needs the sequence header before the frame, so the trailer goes between the two.
  // Without a sequence header it goes to the very front, ahead even of the temporal delimiter, and
  // an empty payload becomes the OBU alone.
  EXPECT_EQ(quorin::rtc_glue::av1_insert_trailer_obu(join({delimiter, sequence_header, frame}), obu),
            join({delimiter, sequence_header, obu, frame}));
  EXPECT_EQ(quorin::rtc_glue::av1_insert_trailer_obu(join({delimiter, frame}), obu), join({obu, delimiter, frame}));
  EXPECT_EQ(quorin::rtc_glue::av1_insert_trailer_obu({}, obu), obu);

  const auto extracted = quorin::rtc_glue::av1_extract_trailer_obu(join({delimiter, sequence_header, obu, frame}));
  ASSERT_TRUE(extracted);
  EXPECT_EQ(extracted->payload, join({delimiter, sequence_header, frame}));
  EXPECT_EQ(extracted->metadata.frame_id, 7u);
}

TEST(TrailerAv1, AnInvalidMetadataObuStaysAndALaterValidOneGoes) {
  const Bytes obu = quorin::rtc_glue::build_trailer_obu(quorin::rtc_glue::build_trailer_payload(3, 0, {}).bytes);
  // A well-formed OBU of the same type and metadata type as a trailer, but its two content bytes
  // do not parse as one. The scan must step over it and carry on to the next OBU instead of giving
  // up or removing it.
  const Bytes bogus{0x2A, 0x03, 0x1F, 0x00, 0x00};
  const Bytes frame{0x32, 0x01, 0xBB};
  const auto extracted = quorin::rtc_glue::av1_extract_trailer_obu(join({bogus, obu, frame}));
  ASSERT_TRUE(extracted);
  EXPECT_EQ(extracted->payload, join({bogus, frame}));
  EXPECT_EQ(extracted->metadata.user_timestamp, 3u);
  // 0x92 is the temporal delimiter's header 0x12 with the top bit set. The valid trailer OBU
  // behind it is not used: a header that cannot be trusted ends the extraction with no result.
  EXPECT_FALSE(quorin::rtc_glue::av1_extract_trailer_obu(join({{0x92, 0x00}, obu})));  // forbidden bit
  EXPECT_FALSE(quorin::rtc_glue::av1_extract_trailer_obu(join({bogus, frame})));
}

TEST(TrailerStore, KeepsThreeHundredKeysAndEvictsTheOldest) {
  quorin::rtc_glue::FrameMetadataStore store;
  for (uint32_t key = 1; key <= 150; ++key) store.store(key * 3000, {key, key, {}});
  // Overwriting swaps the value but keeps the key's place in the eviction order. Although 3000 was
  // written again after 150 other keys, it is still the first to go when key 301 arrives.
  store.store(3000, {99, 99, {}});  // again: replaced, not queued twice
  // A lookup does not take the entry out: 3000 still counts among the 300 below.
  EXPECT_EQ(store.find(3000)->frame_id, 99u);
  for (uint32_t key = 151; key <= 300; ++key) store.store(key * 3000, {key, key, {}});
  EXPECT_EQ(store.size(), 300u);
  store.store(301 * 3000, {301, 301, {}});
  EXPECT_FALSE(store.find(3000));
  EXPECT_TRUE(store.find(2 * 3000));
  EXPECT_TRUE(store.find(301 * 3000));
  EXPECT_EQ(store.size(), 300u);
  store.store(302 * 3000, {302, 302, {}});  // the second key went first, not twice the first
  EXPECT_FALSE(store.find(2 * 3000));
  EXPECT_TRUE(store.find(3 * 3000));
}

// A transformable frame as libwebrtc hands it over.
class Frame final : public webrtc::TransformableVideoFrameInterface {
 public:
  Frame(Bytes data, uint32_t rtp_timestamp, uint8_t payload_type = 96)
      : data_(std::move(data)), timestamp_(rtp_timestamp), payload_type_(payload_type) {}
  rtc::ArrayView<const uint8_t> GetData() const override { return data_; }
  // Copies the bytes in. The view must not point into this frame's own data, because a vector may
  // not be assigned from a range of itself.
  void SetData(rtc::ArrayView<const uint8_t> data) override { data_.assign(data.begin(), data.end()); }
  uint8_t GetPayloadType() const override { return payload_type_; }
  // Fixed, and relied on elsewhere: the sink callback below is registered for 1234, and the
  // expected log lines name it.
  uint32_t GetSsrc() const override { return 1234; }
  uint32_t GetTimestamp() const override { return timestamp_; }
  bool IsKeyFrame() const override { return true; }
  std::vector<uint8_t> GetAdditionalData() const override { return {}; }
  const webrtc::VideoFrameMetadata& GetMetadata() const override { return metadata_; }

 private:
  Bytes data_;
  uint32_t timestamp_;
  uint8_t payload_type_;
  webrtc::VideoFrameMetadata metadata_{webrtc::RTPVideoHeader()};
};

// Stands in for the next stage after either transformer, registered as a plain callback or as a
// per-SSRC sink. It has no lock, so a test that transforms on another thread has to join it before
// reading payloads.
class Forwarded : public webrtc::TransformedFrameCallback {
 public:
  void OnTransformedFrame(std::unique_ptr<webrtc::TransformableFrameInterface> frame) override {
    // The frame is destroyed when this call returns, so its bytes are copied out.
    payloads.push_back(Bytes(frame->GetData().begin(), frame->GetData().end()));
  }
  std::vector<Bytes> payloads;
};

// Both observers get a pointer to one of these as their `self`. It does not own them and they do
// not own it, so tests declare it before the transformers and it is destroyed after them.
struct Events {
  std::vector<quorin::rtc_glue::FrameTimingEvent> published;
  std::vector<quorin::rtc_glue::FrameTimingEvent> subscribed;
};

constexpr quorin::rtc_glue::VideoPublishTimingObserverVtable kPublishTable{
    [](void* self, quorin::rtc_glue::FrameTimingEvent event) noexcept {
      static_cast<Events*>(self)->published.push_back(event);
    },
    [](void*) noexcept {}};
constexpr quorin::rtc_glue::VideoSubscribeTimingObserverVtable kSubscribeTable{
    [](void* self, quorin::rtc_glue::FrameTimingEvent event) noexcept {
      static_cast<Events*>(self)->subscribed.push_back(event);
    },
    [](void*) noexcept {}};

// A constant clock, so that the time in a timing event can be compared for equality.
int64_t fixed_wall_clock() { return 1'700'000'000'000'000; }

TEST(TrailerTransformer, SendAppendsTheStoredMetadataAndReceiveRemovesIt) {
  Events events;
  auto sender = rtc::make_ref_counted<PacketTrailerTransformer>(PacketTrailerTransformer::kSend, fixed_wall_clock);
  auto receiver = rtc::make_ref_counted<PacketTrailerTransformer>(PacketTrailerTransformer::kReceive, fixed_wall_clock);
  sender->set_publish_observer({&events, &kPublishTable});
  receiver->set_subscribe_observer({&events, &kSubscribeTable});
  // With no codecs set, payload type 96 is not known as AV1, so the trailer is simply appended
  // after the last byte instead of being wrapped in an OBU.
  sender->set_codecs({});
  receiver->set_codecs({});
  auto sent = rtc::make_ref_counted<Forwarded>();
  auto received = rtc::make_ref_counted<Forwarded>();
  sender->RegisterTransformedFrameCallback(sent);
  receiver->RegisterTransformedFrameSinkCallback(received, 1234);

  const Bytes unit{0, 0, 0, 1, 0x65, 0x42};
  // The metadata is keyed by RTP timestamp and has to be stored before the frame with that
  // timestamp is transformed.
  sender->metadata().store(90'000, {11, 7, {1, 2, 3}});
  sender->Transform(std::make_unique<Frame>(unit, 90'000));
  sender->Transform(std::make_unique<Frame>(unit, 93'000));  // nothing stored: unchanged
  ASSERT_EQ(sent->payloads.size(), 2u);
  EXPECT_EQ(sent->payloads[1], unit);
  // 21 bytes for timestamp record, frame-id record and footer, plus 5 for the user-data record: a
  // two-byte header and the three bytes 1, 2, 3. The six-byte unit therefore grows to 32.
  EXPECT_EQ(sent->payloads[0].size(), unit.size() + 21 + 5);

  receiver->Transform(std::make_unique<Frame>(sent->payloads[0], 90'000));
  receiver->Transform(std::make_unique<Frame>(sent->payloads[1], 93'000));
  ASSERT_EQ(received->payloads.size(), 2u);
  EXPECT_EQ(received->payloads[0], unit);
  EXPECT_EQ(received->payloads[1], unit);

  using Event = quorin::rtc_glue::FrameTimingEvent;
  const int64_t t = fixed_wall_clock();
  // Each frame gives two events in order, kinds 1 and 2 when sending, 0 and 1 when receiving. A
  // frame without metadata is reported too, with zeros for timestamp and frame id.
  EXPECT_EQ(events.published, (std::vector<Event>{{1, t, 11, 7}, {2, t, 11, 7}, {1, t, 0, 0}, {2, t, 0, 0}}));
  EXPECT_EQ(events.subscribed, (std::vector<Event>{{0, t, 11, 7}, {1, t, 11, 7}, {0, t, 0, 0}, {1, t, 0, 0}}));
}

TEST(TrailerTransformer, ADisabledEndForwardsAsIsAndAFrameWithoutCallbackIsDropped) {
  LogLines log;
  Events events;
  auto sender = rtc::make_ref_counted<PacketTrailerTransformer>(PacketTrailerTransformer::kSend, fixed_wall_clock);
  auto receiver = rtc::make_ref_counted<PacketTrailerTransformer>(PacketTrailerTransformer::kReceive, fixed_wall_clock);
  sender->set_publish_observer({&events, &kPublishTable});
  receiver->set_subscribe_observer({&events, &kSubscribeTable});
  sender->set_codecs({});
  receiver->set_codecs({});
  const Bytes with_trailer = join({{7, 7}, quorin::rtc_glue::build_trailer_payload(0, 7, {}).bytes});

  receiver->Transform(std::make_unique<Frame>(with_trailer, 1));
  EXPECT_EQ(log.count(rtc::LS_WARNING, "PacketTrailerTransformer::TransformReceive has no callback ssrc=1234 rtp_ts=1"),
            1);
  receiver->set_enabled(false);
  receiver->Transform(std::make_unique<Frame>(with_trailer, 2));
  EXPECT_EQ(
      log.count(rtc::LS_WARNING,
                "PacketTrailerTransformer::Transform (disabled) has no callback direction=recv ssrc=1234 rtp_ts=2"),
      1);
  auto received = rtc::make_ref_counted<Forwarded>();
  receiver->RegisterTransformedFrameCallback(received);
  // Leaves only frame 3 to be judged by the empty check below.
  events.subscribed.clear();
  receiver->Transform(std::make_unique<Frame>(with_trailer, 3));
  // One payload, not three: the two frames that arrived before a callback was registered were
  // dropped, not held back for it.
  ASSERT_EQ(received->payloads.size(), 1u);
  EXPECT_EQ(received->payloads[0], with_trailer);
  EXPECT_TRUE(events.subscribed.empty());

  sender->set_enabled(false);
  // Metadata matching the frame's timestamp is there on purpose. The frame goes out unchanged
  // because the sender is disabled, not because the lookup failed.
  sender->metadata().store(4, {0, 7, {}});
  auto sent = rtc::make_ref_counted<Forwarded>();
  sender->RegisterTransformedFrameCallback(sent);
  sender->Transform(std::make_unique<Frame>(Bytes{1, 2}, 4));
  EXPECT_EQ(sent->payloads[0], (Bytes{1, 2}));
  EXPECT_EQ(events.published.size(), 2u);  // kinds 1 and 2 still reported
  sender->clear_publish_observer();
  sender->Transform(std::make_unique<Frame>(Bytes{1, 2}, 4));
  EXPECT_EQ(events.published.size(), 2u);
}

TEST(TrailerTransformer, LearnsTheStreamsRtpOffsetFromTheFramesTheEncoderAnnounced) {
  auto sender = rtc::make_ref_counted<PacketTrailerTransformer>(PacketTrailerTransformer::kSend);
  sender->set_codecs({});
  auto sent = rtc::make_ref_counted<Forwarded>();
  sender->RegisterTransformedFrameCallback(sent);
  // The stream's RTP timestamps differ from the encoder's by this amount, modulo 2^32. Adding it
  // equals subtracting 65536, so 90'000 goes out as 24'464, and the offset has to be worked out in
  // unsigned 32-bit arithmetic.
  constexpr uint32_t kOffset = 0xFFFF0000;  // wraps
  const Bytes unit{1, 2, 3};
  // Stored under the encoder's timestamps, without the offset: ids 1 to 4 at 90'000, 93'000,
  // 96'000 and 99'000.
  for (uint32_t id = 1; id <= 4; ++id) sender->metadata().store(87'000 + 3000 * id, {0, id, {}});

  sender->Transform(std::make_unique<Frame>(unit, 90'000 + kOffset));  // nothing announced yet
  // Pairs the next frame through the transformer with this encoder timestamp. The difference
  // between the two is the offset, which then serves frames that come without an announcement,
  // such as 93'000.
  sender->expect_frame(90'000);
  sender->Transform(std::make_unique<Frame>(unit, 90'000 + kOffset));
  sender->frame_done(true);
  sender->Transform(std::make_unique<Frame>(unit, 93'000 + kOffset));  // by the learnt offset
  // A refused frame never reaches Transform, so frame_done(false) has to withdraw its
  // announcement. If it stayed, the frame of 99'000 would be paired with 96'000 and would carry id
  // 3 instead of 4.
  sender->expect_frame(96'000);
  sender->frame_done(false);  // refused before the send path
  sender->expect_frame(99'000);
  sender->frame_done(true);
  // The send path may run later and elsewhere.
  std::thread([&] { sender->Transform(std::make_unique<Frame>(unit, 99'000 + kOffset)); }).join();

  std::vector<uint32_t> ids;
  for (const Bytes& payload : sent->payloads) {
    const auto stripped = quorin::rtc_glue::strip_trailer(payload);
    // 0 marks a payload without a trailer, as expected for the first frame, sent before any offset
    // was known.
    ids.push_back(stripped ? stripped->metadata.frame_id : 0u);
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{0, 1, 2, 4}));
}

TEST(TrailerTransformer, Av1FramesCarryTheTrailerInAMetadataObu) {
  webrtc::RtpCodecParameters av1;
  av1.name = "AV1";
  // The frames below carry the same payload type 45; this mapping is what makes both ends treat
  // them as AV1.
  av1.payload_type = 45;
  auto sender = rtc::make_ref_counted<PacketTrailerTransformer>(PacketTrailerTransformer::kSend);
  auto receiver = rtc::make_ref_counted<PacketTrailerTransformer>(PacketTrailerTransformer::kReceive);
  sender->set_codecs({av1});
  receiver->set_codecs({av1});
  auto sent = rtc::make_ref_counted<Forwarded>();
  auto received = rtc::make_ref_counted<Forwarded>();
  sender->RegisterTransformedFrameCallback(sent);
  receiver->RegisterTransformedFrameCallback(received);
  // A temporal delimiter and a frame but no sequence header, which is the case where the OBU goes
  // to the front.
  const Bytes unit{0x12, 0x00, 0x32, 0x01, 0xBB};
  sender->metadata().store(10, {0, 7, {}});
  sender->Transform(std::make_unique<Frame>(unit, 10, 45));
  ASSERT_EQ(sent->payloads.size(), 1u);
  EXPECT_EQ(sent->payloads[0][0], 0x2A);  // before the leading temporal delimiter
  receiver->Transform(std::make_unique<Frame>(sent->payloads[0], 10, 45));
  EXPECT_EQ(received->payloads[0], unit);
}

}  // namespace
