// The pass-through encoder: what it sends, what it refuses with which line and code, the key-frame
// requests it raises, the rates it hands on, and its AV1 handling.
#include <gtest/gtest.h>

#include <vector>

#include "api/make_ref_counted.h"
#include "api/video/i420_buffer.h"
#include "api/video/video_frame.h"
#include "api/video_codecs/video_codec.h"
#include "modules/video_coding/include/video_codec_interface.h"
#include "rtc_glue/src/passthrough_video_encoder.h"
#include "tests/rtc_glue/log_lines.h"

namespace {

using quorin::rtc_glue::Bytes;
using quorin::rtc_glue::EncodedCodec;
using quorin::rtc_glue::EncodedFrameKind;
using quorin::rtc_glue::EncodedRateControlState;
using quorin::rtc_glue::EncodedVideoFrameBuffer;
using quorin::rtc_glue::IdrState;
using quorin::rtc_glue::PassthroughVideoEncoder;
using quorin::rtc_glue::PassthroughVideoEncoderFactory;
using rtc_glue_test::LogLines;

// Takes the place of libwebrtc's RTP sender and records what the encoder delivers. It reads `info`
// without a check, so the encoder has to pass codec information with each image.
class Packetizer final : public webrtc::EncodedImageCallback {
 public:
  Result OnEncodedImage(const webrtc::EncodedImage& image, const webrtc::CodecSpecificInfo* info) override {
    sent.push_back(Bytes(image.data(), image.data() + image.size()));
    keys.push_back(image._frameType == webrtc::VideoFrameType::kVideoFrameKey);
    timestamps.push_back(image.Timestamp());
    codec_types.push_back(info->codecType);
    // The unit is recorded before the verdict, so a refused one counts in `sent` as well. Tests
    // that compare counts have to take their baseline after the refusal.
    return Result(refuse ? Result::ERROR_SEND_FAILED : Result::OK);
  }
  std::vector<Bytes> sent;
  std::vector<bool> keys;
  std::vector<uint32_t> timestamps;
  std::vector<webrtc::VideoCodecType> codec_types;
  bool refuse = false;
};

// An encoder of one codec with its packetizer, fed units of one source.
struct Rig {
  // The default format names packetization-mode 1 because the factory returns no encoder for H264
  // without it. The codec type in the settings has to agree with the format, since the encoder
  // refuses units of any other codec.
  explicit Rig(webrtc::SdpVideoFormat format = webrtc::SdpVideoFormat("H264", {{"packetization-mode", "1"}}))
      : encoder(PassthroughVideoEncoderFactory().CreateVideoEncoder(format)) {
    settings.codecType = quorin::rtc_glue::codec_type_from_name(format.name);
    EXPECT_EQ(encoder->InitEncode(&settings, {webrtc::VideoEncoder::Capabilities(false), 1, 1200}), 0);
    encoder->RegisterEncodeCompleteCallback(&packetizer);
  }
  // Units share the Rig's flag and state, which makes them units of one source. Their place in the
  // sequence is fixed when they are made, not when they are encoded, so a unit that is made and
  // never passed to encode() is a gap.
  rtc::scoped_refptr<EncodedVideoFrameBuffer> unit(EncodedFrameKind kind, Bytes bytes = {0, 0, 0, 1, 0x65, 7},
                                                   EncodedCodec codec = EncodedCodec::H264) {
    return rtc::make_ref_counted<EncodedVideoFrameBuffer>(
        1280, 720, codec, kind, webrtc::EncodedImageBuffer::Create(bytes.data(), bytes.size()), flag, state);
  }
  // Steps the RTP timestamp before each frame, by 3000 ticks of the 90 kHz clock or 1/30 s, so the
  // first frame carries 93'000. Returns the encoder's own code, which is 0 for a dropped delta as
  // well.
  int encode(rtc::scoped_refptr<webrtc::VideoFrameBuffer> buffer, bool key_requested = false) {
    const std::vector<webrtc::VideoFrameType> types{key_requested ? webrtc::VideoFrameType::kVideoFrameKey
                                                                  : webrtc::VideoFrameType::kVideoFrameDelta};
    rtp_timestamp += 3000;
    const auto frame = webrtc::VideoFrame::Builder()
                           .set_video_frame_buffer(std::move(buffer))
                           .set_timestamp_rtp(rtp_timestamp)
                           .set_timestamp_us(rtp_timestamp * 100)
                           .build();
    return encoder->Encode(frame, &types);
  }

  int64_t now = 7'000'000'000;
  // The clock reads `now` through `this`, so a Rig has to stay where it was built: a copy or a
  // moved Rig would still read the old one's clock.
  std::shared_ptr<EncodedRateControlState> state = std::make_shared<EncodedRateControlState>([this] { return now; });
  quorin::rtc_glue::KeyframeFlag flag = std::make_shared<std::atomic<bool>>(false);
  webrtc::VideoCodec settings;
  Packetizer packetizer;
  // Declared after the packetizer and therefore destroyed before it, since the encoder holds a
  // bare pointer to its callback.
  std::unique_ptr<webrtc::VideoEncoder> encoder;
  uint32_t rtp_timestamp = 90'000;
};

TEST(PassthroughEncoder, SendsUnitsAsTheyCameAndDropsDeltasAfterAGap) {
  LogLines log(rtc::LS_INFO);
  Rig rig;
  auto key = rig.unit(EncodedFrameKind::Key);
  auto delta2 = rig.unit(EncodedFrameKind::Delta, {0, 0, 0, 1, 0x41, 2});
  auto delta3 = rig.unit(EncodedFrameKind::Delta);  // never reaches the encoder
  auto delta4 = rig.unit(EncodedFrameKind::Delta);
  EXPECT_EQ(rig.encode(key), 0);
  EXPECT_EQ(rig.encode(delta2), 0);
  // The gap left by delta3 makes this unit undecodable for the receiver. The encoder drops it,
  // asks the source for a key unit and still returns 0, because a drop is no error to libwebrtc.
  EXPECT_EQ(rig.encode(delta4), 0);
  ASSERT_EQ(rig.packetizer.sent.size(), 2u);
  EXPECT_EQ(rig.packetizer.sent[0], (Bytes{0, 0, 0, 1, 0x65, 7}));
  EXPECT_EQ(rig.packetizer.sent[1], (Bytes{0, 0, 0, 1, 0x41, 2}));
  EXPECT_EQ(rig.packetizer.keys, (std::vector<bool>{true, false}));
  EXPECT_EQ(rig.packetizer.timestamps[0], 93'000u);
  EXPECT_EQ(rig.packetizer.codec_types[0], webrtc::kVideoCodecH264);
  EXPECT_EQ(log.count(rtc::LS_INFO, "[share-idr] request source=sequence-gap"), 1);
  EXPECT_EQ(rig.encode(rig.unit(EncodedFrameKind::Delta)), 0);  // still awaiting: dropped
  // A key unit ends the wait whatever was lost before it. The count of four is the first key,
  // delta2, this key and the delta after it.
  EXPECT_EQ(rig.encode(rig.unit(EncodedFrameKind::Key)), 0);
  EXPECT_EQ(rig.encode(rig.unit(EncodedFrameKind::Delta)), 0);
  EXPECT_EQ(rig.packetizer.sent.size(), 4u);
}

TEST(PassthroughEncoder, ANewOrReinitialisedEncoderWaitsForAKeyUnit) {
  Rig rig;
  EXPECT_EQ(rig.encode(rig.unit(EncodedFrameKind::Delta)), 0);
  EXPECT_TRUE(rig.packetizer.sent.empty());
  EXPECT_EQ(rig.encode(rig.unit(EncodedFrameKind::Key)), 0);
  // A second InitEncode forgets that a key unit was sent. The delta that follows has no gap before
  // it, so its drop comes from the reset alone.
  EXPECT_EQ(rig.encoder->InitEncode(&rig.settings, {webrtc::VideoEncoder::Capabilities(false), 1, 1200}), 0);
  EXPECT_EQ(rig.encode(rig.unit(EncodedFrameKind::Delta)), 0);
  EXPECT_EQ(rig.packetizer.sent.size(), 1u);
}

// A pass-through cannot turn a delta into a key frame. It sends the unit as it is and hands the
// request to the publisher through the shared flag; dropping the delta would only add a gap.
TEST(PassthroughEncoder, ADeltaWithAKeyRequestIsStillSent) {
  LogLines log(rtc::LS_INFO);
  Rig rig;
  rig.encode(rig.unit(EncodedFrameKind::Key));
  EXPECT_EQ(rig.encode(rig.unit(EncodedFrameKind::Delta), true), 0);
  EXPECT_EQ(rig.packetizer.sent.size(), 2u);
  EXPECT_EQ(log.count(rtc::LS_INFO, "[share-idr] request source=external-pli-fir"), 1);
  EXPECT_TRUE(rig.flag->load());
}

TEST(PassthroughEncoder, RefusalsGiveTheirLineCodeAndRequest) {
  // Codes follow libwebrtc's convention: -7 uninitialised, -4 bad parameter, -1 general error. The
  // raw frame is the one case after which the next delta still goes out: it is not a unit of the
  // source, so it leaves no hole in the sequence.
  struct Case {
    const char* name;
    int code;
    const char* line;      // at error severity, or empty
    const char* request;   // the key-frame request raised, or empty
    bool next_delta_sent;  // a unit lost on the way leaves a gap
  };
  const Case cases[] = {
      {"no callback", -7, "PassthroughVideoEncoder callback is not registered", "", false},
      {"raw frame", -4, "PassthroughVideoEncoder received a non-encoded frame buffer", "", true},
      {"other codec", -4, "PassthroughVideoEncoder frame codec does not match sender codec", "", false},
      {"empty", -4, "PassthroughVideoEncoder received an empty frame", "empty-payload", false},
      {"refused", -1, "PassthroughVideoEncoder callback failed 1", "rtp-callback-rejected", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogLines log(rtc::LS_INFO);
    Rig rig;
    // Starts each case from a running stream. Without a key unit first, the delta at the end would
    // be dropped in every case and would say nothing about the refusal.
    ASSERT_EQ(rig.encode(rig.unit(EncodedFrameKind::Key)), 0);
    const std::string name = c.name;
    int code = 0;
    if (name == "no callback") {
      rig.encoder->RegisterEncodeCompleteCallback(nullptr);
      code = rig.encode(rig.unit(EncodedFrameKind::Delta));
      // Registered again so that the delta at the end can be delivered at all, leaving the gap as
      // the only reason for it to be missing.
      rig.encoder->RegisterEncodeCompleteCallback(&rig.packetizer);
    } else if (name == "raw frame") {
      code = rig.encode(webrtc::I420Buffer::Create(16, 16));
    } else if (name == "other codec") {
      code = rig.encode(rig.unit(EncodedFrameKind::Delta, {1}, EncodedCodec::VP8));
    } else if (name == "empty") {
      code = rig.encode(rig.unit(EncodedFrameKind::Delta, {}));
    } else {
      rig.packetizer.refuse = true;
      code = rig.encode(rig.unit(EncodedFrameKind::Delta));
      rig.packetizer.refuse = false;
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(log.count(rtc::LS_ERROR, c.line), 1);
    if (*c.request) {
      EXPECT_EQ(log.count(rtc::LS_INFO, std::string("[share-idr] request source=") + c.request), 1);
    }
    // Taken after the refusal, because the refused unit is already in the list: in the last case
    // it holds the key and that unit, 2 entries.
    const size_t sent = rig.packetizer.sent.size();
    rig.encode(rig.unit(EncodedFrameKind::Delta));
    EXPECT_EQ(rig.packetizer.sent.size() > sent, c.next_delta_sent);
  }
}

TEST(PassthroughEncoder, RatesBeforeTheFirstUnitArriveWithItOnce) {
  Rig rig;
  webrtc::VideoBitrateAllocation allocation;
  allocation.SetBitrate(0, 0, 1'800'000);
  rig.encoder->SetRates({allocation, 30.0});
  // Nothing to take yet: the encoder learns of the source's rate state only from the first unit's
  // buffer, so it has to remember the rate until then.
  EXPECT_FALSE(rig.state->take_rate_update().present);
  // Generation 1 does not exist before the first unit, so this confirmation is ignored and the
  // encoder does not claim a trusted rate controller. The same call further down, with the
  // generation just taken, does count.
  rig.state->set_keyframe_flag(1, true);  // no such generation yet
  EXPECT_FALSE(rig.encoder->GetEncoderInfo().has_trusted_rate_controller);

  rig.encode(rig.unit(EncodedFrameKind::Key));
  const auto update = rig.state->take_rate_update();
  EXPECT_TRUE(update.present);
  EXPECT_EQ(update.bitrate_bps, 1'800'000u);
  EXPECT_EQ(update.generation, 1u);
  rig.state->set_keyframe_flag(update.generation, true);
  rig.encode(rig.unit(EncodedFrameKind::Delta));
  // An update is handed out once. Another unit at an unchanged rate does not raise it again.
  EXPECT_FALSE(rig.state->take_rate_update().present);

  const auto info = rig.encoder->GetEncoderInfo();
  EXPECT_EQ(info.implementation_name, "LiveKit pre-encoded passthrough");
  EXPECT_TRUE(info.has_trusted_rate_controller);
  // Native handle support makes libwebrtc pass the buffer through without converting it to I420,
  // which encoded bytes would not survive. The missing scaling thresholds keep its quality scaler
  // from asking for a smaller picture.
  EXPECT_TRUE(info.supports_native_handle);
  EXPECT_FALSE(info.scaling_settings.thresholds);

  // A lowered rate reaches the publisher under a newer generation.
  allocation.SetBitrate(0, 0, 600'000);
  // The state is known by now, so a new rate reaches it at once, without waiting for another unit.
  rig.encoder->SetRates({allocation, 30.0});
  const auto lowered = rig.state->take_rate_update();
  EXPECT_EQ(lowered.bitrate_bps, 600'000u);
  EXPECT_GT(lowered.generation, update.generation);
}

TEST(PassthroughEncoderFactory, MatchesByCodecAndRefusesWhatItCannotCarry) {
  PassthroughVideoEncoderFactory factory;
  using Format = webrtc::SdpVideoFormat;
  struct Case {
    Format format;
    absl::optional<std::string> mode;
    bool supported;
  };
  // A pass-through cannot add layers or change how units are split: AV1 is taken with one spatial
  // and one temporal layer or no mode given, and H264 only with packetization-mode 1, which a
  // format without the parameter does not state.
  const Case cases[] = {
      {Format("AV1"), "L1T2", false},
      {Format("AV1"), "L1T1", true},
      {Format("AV1"), absl::nullopt, true},
      {Format("H264"), absl::nullopt, false},
      {Format("H264", {{"packetization-mode", "0"}}), absl::nullopt, false},
      {Format("H264", {{"packetization-mode", "1"}, {"profile-level-id", "640c34"}}), absl::nullopt, true},
      {Format("HEVC"), absl::nullopt, true},
      {Format("vp8"), absl::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.ToString());
    const auto answer = factory.QueryCodecSupport(c.format, c.mode);
    EXPECT_EQ(answer.is_supported, c.supported);
    EXPECT_EQ(answer.is_power_efficient, c.supported);
  }
  EXPECT_EQ(factory.CreateVideoEncoder(Format("H264")), nullptr);
  EXPECT_NE(factory.CreateVideoEncoder(Format("VP9")), nullptr);
}

TEST(PassthroughEncoder, Av1UnitsLoseTheirContainerAndKeyUnitsGetTheSequenceHeader) {
  LogLines log;
  Rig rig(webrtc::SdpVideoFormat("AV1"));
  const Bytes sequence_header{0x0A, 0x02, 0xAA, 0xBB};
  const Bytes frame{0x32, 0x02, 0x11, 0x22};
  const Bytes delimiter{0x12, 0x00};

  // Delimiter, sequence header and frame. Only the delimiter is removed, and the encoder keeps a
  // copy of the sequence header for later key units that come without one.
  Bytes first = delimiter;
  first.insert(first.end(), sequence_header.begin(), sequence_header.end());
  first.insert(first.end(), frame.begin(), frame.end());
  EXPECT_EQ(rig.encode(rig.unit(EncodedFrameKind::Key, first, EncodedCodec::AV1)), 0);
  Bytes expected = sequence_header;
  expected.insert(expected.end(), frame.begin(), frame.end());
  ASSERT_EQ(rig.packetizer.sent.size(), 1u);
  EXPECT_EQ(rig.packetizer.sent[0], expected);

  // An IVF file: its header, one frame header, a temporal delimiter and a frame.
  Bytes ivf{'D', 'K', 'I', 'F'};
  // An IVF file header is 32 bytes long. Each frame then has a 12-byte header: its size in four
  // little-endian bytes, here 6, and an eight-byte timestamp.
  ivf.resize(32, 0);
  Bytes body = delimiter;
  body.insert(body.end(), frame.begin(), frame.end());
  const Bytes frame_header{static_cast<uint8_t>(body.size()), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ivf.insert(ivf.end(), frame_header.begin(), frame_header.end());
  ivf.insert(ivf.end(), body.begin(), body.end());
  EXPECT_EQ(rig.encode(rig.unit(EncodedFrameKind::Key, ivf, EncodedCodec::AV1)), 0);
  ASSERT_EQ(rig.packetizer.sent.size(), 2u);
  // The IVF unit held no sequence header, yet the result equals the first unit's: both headers and
  // the delimiter are gone and the remembered sequence header stands before the frame.
  EXPECT_EQ(rig.packetizer.sent[1], expected);

  // Nothing is left once the delimiter is removed, so the unit is refused as an error instead of
  // being sent empty.
  EXPECT_EQ(rig.encode(rig.unit(EncodedFrameKind::Delta, delimiter, EncodedCodec::AV1)), -4);
  EXPECT_EQ(log.count(rtc::LS_ERROR, "PassthroughVideoEncoder received an AV1 frame that WebRTC cannot packetize"), 1);
}

}  // namespace
