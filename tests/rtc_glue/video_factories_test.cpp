// Which encoder each sender's format gets, the guard in front of real encoders, the warning about a
// preferred hardware encoder, and the decoders the program receives with.
#include <gtest/gtest.h>

#include <cstdlib>

#include "api/make_ref_counted.h"
#include "api/video/video_frame.h"
#include "api/video_codecs/video_encoder.h"
#include "media/engine/simulcast_encoder_adapter.h"
#include "rtc_glue/src/encoded_video_frame_buffer.h"
#include "rtc_glue/src/passthrough_video_encoder.h"
#include "rtc_glue/src/video_decoder_factory.h"
#include "rtc_glue/src/video_encoder_factory.h"
#include "tests/rtc_glue/log_lines.h"

namespace {

using quorin::rtc_glue::EncoderBackend;
using quorin::rtc_glue::PassthroughVideoEncoder;
using quorin::rtc_glue::VideoEncoderFactory;
using rtc_glue_test::LogLines;
using Format = webrtc::SdpVideoFormat;

// The tests ask the encoder and decoder factories for codecs by format and judge the answer by its
// dynamic type, by null and by the lines logged. An encoder preference travels inside the format
// as a parameter, which with_backend sets. InternalFactory picks the bare encoder from it, and the
// outer VideoEncoderFactory wraps the result, in a simulcast adapter for pass-through or in a
// guard for a real encoder. A LogLines has to exist before the call whose lines it counts, which
// for several factories means before their constructor runs.
Format with_backend(Format format, const std::string& backend) {
  format.parameters[quorin::rtc_glue::kEncoderBackendParameter] = backend;
  return format;
}

TEST(EncoderBackendNumbers, OnlyTheSevenKnownOnesArePreferences) {
  // The known numbers end at 6; anything outside the range gives an empty result, not Auto.
  EXPECT_EQ(quorin::rtc_glue::encoder_backend_from_number(6), EncoderBackend::Preencoded);
  EXPECT_EQ(quorin::rtc_glue::encoder_backend_from_number(0), EncoderBackend::Auto);
  EXPECT_FALSE(quorin::rtc_glue::encoder_backend_from_number(7));
  EXPECT_FALSE(quorin::rtc_glue::encoder_backend_from_number(-1));
}

TEST(EncoderChoice, EachFormatGetsTheEncoderItsBackendNames) {
  enum class Gets { Passthrough, Software, Nothing };
  struct Case {
    Format format;
    Gets gets;
    // Used only when line is not empty, so the severity in the silent rows has no effect.
    rtc::LoggingSeverity severity;
    const char* line;  // empty: no line at warning or above
  };
  const Format h264("H264",
                    {{"packetization-mode", "1"}, {"profile-level-id", "42e01f"}, {"level-asymmetry-allowed", "1"}});
  // Backend names are matched by exact case: "PREENCODED" is no request for pass-through and
  // quietly gets a software encoder. A known backend that is unavailable, such as nvenc, warns and
  // falls back. Pre-encoded is the exception: with packetization-mode 0 it yields null, because a
  // real encoder cannot stand in for pass-through.
  const Case cases[] = {
      {with_backend(h264, "preencoded"), Gets::Passthrough, rtc::LS_ERROR, ""},
      {with_backend(Format("H264", {{"packetization-mode", "0"}}), "preencoded"), Gets::Nothing, rtc::LS_ERROR,
       "Pre-encoded pass-through encoder is unavailable for H264; refusing to fall back to a real encoder."},
      {with_backend(Format("VP8"), "preencoded"), Gets::Passthrough, rtc::LS_ERROR, ""},
      {with_backend(h264, "PREENCODED"), Gets::Software, rtc::LS_ERROR, ""},
      {with_backend(Format("VP8"), "Software"), Gets::Software, rtc::LS_ERROR, ""},
      {with_backend(Format("VP9"), "auto"), Gets::Software, rtc::LS_ERROR, ""},
      {with_backend(Format("VP8"), "software"), Gets::Software, rtc::LS_ERROR, ""},
      {with_backend(Format("VP8"), "hardware"), Gets::Software, rtc::LS_WARNING,
       "Requested video encoder backend hardware is unavailable for VP8; falling back to another compatible "
       "encoder."},
      {with_backend(Format("VP8"), "nvenc"), Gets::Software, rtc::LS_WARNING,
       "Requested video encoder backend nvenc is unavailable for VP8; falling back to another compatible encoder."},
      {Format("H265"), Gets::Nothing, rtc::LS_ERROR, "No VideoEncoder found for H265"},
  };
  VideoEncoderFactory::InternalFactory factory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.ToString());
    // A fresh log for each case, so the size check below covers this case alone.
    LogLines log;
    auto encoder = factory.CreateVideoEncoder(c.format);
    switch (c.gets) {
      case Gets::Passthrough:
        EXPECT_NE(dynamic_cast<PassthroughVideoEncoder*>(encoder.get()), nullptr);
        break;
      case Gets::Software:
        // Must stop here on null: the cast of a null pointer is null too, and the next check would
        // pass.
        ASSERT_NE(encoder, nullptr);
        EXPECT_EQ(dynamic_cast<PassthroughVideoEncoder*>(encoder.get()), nullptr);
        break;
      case Gets::Nothing:
        EXPECT_EQ(encoder, nullptr);
        break;
    }
    if (*c.line) {
      EXPECT_EQ(log.count(c.severity, c.line), 1);
      // Together with the count above, this proves the expected line is the only one.
      EXPECT_EQ(log.size(), 1u);
    } else {
      EXPECT_EQ(log.size(), 0u);
    }
  }
}

TEST(EncoderChoice, TheOuterFactoryGuardsRealEncodersAndRefusesUnlistedCodecs) {
  VideoEncoderFactory factory;
  auto passthrough =
      factory.CreateVideoEncoder(with_backend(Format("H264", {{"packetization-mode", "1"}}), "preencoded"));
  // The outer factory hands pass-through out inside the adapter, so a cast to
  // PassthroughVideoEncoder, as used with InternalFactory, would not fit here.
  EXPECT_NE(dynamic_cast<webrtc::SimulcastEncoderAdapter*>(passthrough.get()), nullptr);
  // Asking for pass-through does not help a codec that is not among the supported formats.
  EXPECT_EQ(factory.CreateVideoEncoder(with_backend(Format("H265"), "preencoded")), nullptr);
  auto guarded = factory.CreateVideoEncoder(Format("VP8"));
  EXPECT_NE(dynamic_cast<quorin::rtc_glue::EncodedFrameGuardEncoder*>(guarded.get()), nullptr);
}

TEST(EncoderChoice, TheGuardDropsPreEncodedUnitsWithOneWarningForTheProcess) {
  LogLines log;
  auto guard = VideoEncoderFactory().CreateVideoEncoder(Format("VP8"));
  auto flag = std::make_shared<std::atomic<bool>>(false);
  auto state = std::make_shared<quorin::rtc_glue::EncodedRateControlState>();
  // Two units, because a warning given for each frame would only show from the second one on.
  for (int i = 0; i < 2; ++i) {
    auto unit = rtc::make_ref_counted<quorin::rtc_glue::EncodedVideoFrameBuffer>(
        640, 360, quorin::rtc_glue::EncodedCodec::VP8, quorin::rtc_glue::EncodedFrameKind::Delta,
        webrtc::EncodedImageBuffer::Create(4), flag, state);
    const auto frame = webrtc::VideoFrame::Builder().set_video_frame_buffer(unit).set_timestamp_rtp(9).build();
    // The drop is reported as success, so the caller does not see an encoder failure. InitEncode
    // was not called, so the guard has to act before the real encoder is needed.
    EXPECT_EQ(guard->Encode(frame, nullptr), 0);
  }
  // At most one, not exactly one: the warning is given once per process, and an earlier test may
  // have used it up.
  EXPECT_LE(log.count(rtc::LS_WARNING,
                      "Dropping pre-encoded access unit sent to a non pass-through encoder; waiting for the sender "
                      "to switch onto the pass-through backend"),
            1);
  EXPECT_TRUE(flag->load());  // the dropped units ask the publisher for a key frame
}

TEST(EncoderChoice, ThePassThroughFormatsFollowTheSoftwareOnesOfTheSameName) {
  const auto formats = VideoEncoderFactory::InternalFactory().GetSupportedFormats();
  std::vector<std::string> tail;
  const auto software = quorin::rtc_glue::software_encoder_factory()->GetSupportedFormats();
  // The loop below indexes formats by the software list's positions, so a shorter list must stop
  // the test.
  ASSERT_GE(formats.size(), software.size());
  // The software formats keep their order at the front, so a search by name alone meets them
  // before the pass-through entries.
  for (size_t i = 0; i < software.size(); ++i) EXPECT_EQ(formats[i], software[i]);
  for (size_t i = software.size(); i < formats.size(); ++i) tail.push_back(formats[i].name);
  EXPECT_EQ(tail, (std::vector<std::string>{"VP8", "VP9", "H264"}));
  for (const auto& format : VideoEncoderFactory::InternalFactory().GetImplementations()) {
    // at() throws when the parameter is missing, so an implementation without a backend fails the
    // test as well.
    EXPECT_EQ(format.parameters.at(quorin::rtc_glue::kEncoderBackendParameter), "software");
  }
}

TEST(EncoderChoice, APreferredHardwareEncoderOnlyWarns) {
  struct Case {
    const char* value;
    const char* line;
  };
  // The value must match exactly: upper case or a trailing space makes it invalid. An invalid
  // value and an unavailable encoder differ only in their warning; VP8 can still be created in
  // each case.
  const Case cases[] = {
      {"nvenc",
       "LIVEKIT_PREFERRED_HW_ENCODER=nvenc requested, but NVENC support is not compiled in; falling back to other "
       "encoders."},
      {"vaapi",
       "LIVEKIT_PREFERRED_HW_ENCODER=vaapi requested, but VAAPI support is not compiled in; falling back to other "
       "encoders."},
      {"NVENC", "Ignoring invalid LIVEKIT_PREFERRED_HW_ENCODER=\"NVENC\"; expected \"nvenc\" or \"vaapi\"."},
      {"nvenc ", "Ignoring invalid LIVEKIT_PREFERRED_HW_ENCODER=\"nvenc \"; expected \"nvenc\" or \"vaapi\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Set before the factory is built, since the warning is expected as soon as construction ends.
    // The last argument overwrites the value of the previous case.
    setenv("LIVEKIT_PREFERRED_HW_ENCODER", c.value, 1);
    LogLines log;
    VideoEncoderFactory::InternalFactory factory;
    EXPECT_EQ(log.count(rtc::LS_WARNING, c.line), 1);
    EXPECT_NE(factory.CreateVideoEncoder(Format("VP8")), nullptr);
  }
  // Removed so that later tests in this process do not inherit the last value; without the
  // variable, construction must log nothing.
  unsetenv("LIVEKIT_PREFERRED_HW_ENCODER");
  LogLines log;
  VideoEncoderFactory::InternalFactory factory;
  EXPECT_EQ(log.size(), 0u);
}

// Only neighbouring repeats are merged: VP8, VP9, VP9, H264 becomes VP8, VP9, H264. A name that
// returns after a different one is listed again, so the comparisons also check that formats of one
// codec stay together.
std::vector<std::string> names(const std::vector<Format>& formats) {
  std::vector<std::string> out;
  for (const auto& format : formats) {
    if (out.empty() || out.back() != format.name) out.push_back(format.name);
  }
  return out;
}

TEST(DecoderFactory, OffersVp8Vp9AndAWorkingH264) {
  quorin::rtc_glue::VideoDecoderFactory factory;
  ASSERT_TRUE(factory.h264_available()) << "FFmpeg's H.264 decoder is part of this libwebrtc";
  EXPECT_EQ(names(factory.GetSupportedFormats()), (std::vector<std::string>{"VP8", "VP9", "H264"}));
  // Lower-case names must work too: unlike backend values, codec names are matched without regard
  // to case.
  EXPECT_NE(factory.CreateVideoDecoder(Format("vp8")), nullptr);
  EXPECT_NE(factory.CreateVideoDecoder(Format("VP9")), nullptr);
  EXPECT_NE(factory.CreateVideoDecoder(Format("h264")), nullptr);
  struct Case {
    const char* name;
    bool reference_scaling;
    bool supported;
  };
  // Reference scaling is what separates the codecs: VP8 is supported without it and refused with
  // it, while VP9 is supported with it. Unknown codecs are refused even when it is not asked for.
  for (const Case& c : {Case{"VP8", true, false}, Case{"H264", true, false}, Case{"VP9", true, true},
                        Case{"VP8", false, true}, Case{"H265", false, false}, Case{"AV1", false, false}}) {
    SCOPED_TRACE(c.name);
    const auto answer = factory.QueryCodecSupport(Format(c.name), c.reference_scaling);
    EXPECT_EQ(answer.is_supported, c.supported);
    EXPECT_FALSE(answer.is_power_efficient);
  }
  LogLines log;
  for (const char* name : {"AV1", "AV1X", "H265"}) {
    EXPECT_EQ(factory.CreateVideoDecoder(Format(name)), nullptr);
    EXPECT_EQ(log.count(rtc::LS_ERROR, std::string("No VideoDecoder found for ") + name), 1);
  }
}

TEST(DecoderFactory, AFailedH264ProbeLeavesTheOtherCodecs) {
  struct Case {
    bool compiled_in;
    const char* first_line;
  };
  for (const Case& c : {Case{false, "Internal H264 decoder not compiled in (WEBRTC_USE_H264 off)"},
                        Case{true, "H264Decoder::Create() returned null"}}) {
    SCOPED_TRACE(c.first_line);
    LogLines log;
    // The probe is injected, so H.264 can fail here although the real decoder is present. The log
    // is created first because the warnings come from this constructor.
    quorin::rtc_glue::VideoDecoderFactory factory(c.compiled_in, [] { return nullptr; });
    EXPECT_EQ(log.count(rtc::LS_WARNING, c.first_line), 1);
    // Both causes end in this same second warning; only the first line tells them apart.
    EXPECT_EQ(log.count(rtc::LS_WARNING, "Internal H264 decoder is unavailable, not advertising its formats"), 1);
    EXPECT_EQ(names(factory.GetSupportedFormats()), (std::vector<std::string>{"VP8", "VP9"}));
    // A failed probe must also block creation, not just remove the formats from the list.
    EXPECT_EQ(factory.CreateVideoDecoder(Format("H264")), nullptr);
    EXPECT_EQ(log.count(rtc::LS_ERROR, "No VideoDecoder found for H264"), 1);
    EXPECT_NE(factory.CreateVideoDecoder(Format("VP8")), nullptr);
  }
}

}  // namespace
