/*
 * Advertises and creates libwebrtc's decoders for VP8, VP9 and, if it works, H.264. The
 * constructor probes H.264 once, and the stored result governs both the format list and decoder
 * creation, so the two agree for the life of the factory. Support queries are answered from that
 * same list.
 */
#include "rtc_glue/src/video_decoder_factory.h"

#include "absl/strings/match.h"
#include "api/video_codecs/sdp_video_format.h"
#include "media/base/media_constants.h"
#include "modules/video_coding/codecs/h264/include/h264.h"
#include "modules/video_coding/codecs/vp8/include/vp8.h"
#include "modules/video_coding/codecs/vp9/include/vp9.h"
#include "rtc_base/logging.h"

namespace quorin::rtc_glue {
namespace {

// Builds a trial decoder, configures it and throws it away. A decoder that can be created may
// still fail to configure, so both steps must succeed. The maker is not called when the decoder is
// not compiled in.
bool probe_h264(bool compiled_in, const H264DecoderMaker& make) {
  bool available = false;
  if (!compiled_in) {
    RTC_LOG(LS_WARNING) << "Internal H264 decoder not compiled in (WEBRTC_USE_H264 off)";
  } else if (auto decoder = make(); !decoder) {
    RTC_LOG(LS_WARNING) << "H264Decoder::Create() returned null";
  } else {
    webrtc::VideoDecoder::Settings settings;
    settings.set_buffer_pool_size(absl::nullopt);
    settings.set_max_render_resolution({0, 0});
    settings.set_number_of_cores(1);
    settings.set_codec_type(webrtc::kVideoCodecH264);
    available = decoder->Configure(settings);
    if (!available) {
      RTC_LOG(LS_WARNING) << "Internal H264 decoder failed to configure; FFmpeg likely lacks the H.264 codec";
    }
  }
  if (!available) RTC_LOG(LS_WARNING) << "Internal H264 decoder is unavailable, not advertising its formats";
  return available;
}

// libwebrtc's name-to-codec mapping, in which "AV1X" is AV1 as well.
bool scales_references(const std::string& name) {
  return absl::EqualsIgnoreCase(name, cricket::kVp9CodecName) || absl::EqualsIgnoreCase(name, cricket::kAv1CodecName) ||
         absl::EqualsIgnoreCase(name, "AV1X");
}

}  // namespace

VideoDecoderFactory::VideoDecoderFactory()
    : VideoDecoderFactory(webrtc::H264Decoder::IsSupported(), [] { return webrtc::H264Decoder::Create(); }) {}

// The maker serves the probe only and is not kept; CreateVideoDecoder calls H264Decoder::Create
// itself.
VideoDecoderFactory::VideoDecoderFactory(bool h264_compiled_in, const H264DecoderMaker& make_h264)
    : h264_available_(probe_h264(h264_compiled_in, make_h264)) {}

std::vector<webrtc::SdpVideoFormat> VideoDecoderFactory::GetSupportedFormats() const {
  std::vector<webrtc::SdpVideoFormat> formats{webrtc::SdpVideoFormat(cricket::kVp8CodecName)};
  for (const auto& format : webrtc::SupportedVP9DecoderCodecs()) formats.push_back(format);
  if (h264_available_) {
    for (const auto& format : webrtc::SupportedH264DecoderCodecs()) formats.push_back(format);
  }
  return formats;
}

webrtc::VideoDecoderFactory::CodecSupport VideoDecoderFactory::QueryCodecSupport(const webrtc::SdpVideoFormat& format,
                                                                                 bool reference_scaling) const {
  // Reference scaling is turned down for VP8 and H.264 before the list is consulted. AV1 passes
  // here but then fails the list check, as it is not advertised.
  if (reference_scaling && !scales_references(format.name)) return {false, false};
  return {format.IsCodecInList(GetSupportedFormats()), false};
}

std::unique_ptr<webrtc::VideoDecoder> VideoDecoderFactory::CreateVideoDecoder(const webrtc::SdpVideoFormat& format) {
  // Formats are matched by name alone, ignoring case; profile parameters do not affect which
  // decoder is made.
  if (absl::EqualsIgnoreCase(format.name, cricket::kVp8CodecName)) return webrtc::VP8Decoder::Create();
  if (absl::EqualsIgnoreCase(format.name, cricket::kVp9CodecName)) return webrtc::VP9Decoder::Create();
  if (h264_available_ && absl::EqualsIgnoreCase(format.name, cricket::kH264CodecName)) {
    return webrtc::H264Decoder::Create();
  }
  RTC_LOG(LS_ERROR) << "No VideoDecoder found for " << format.name;
  return nullptr;
}

}  // namespace quorin::rtc_glue
