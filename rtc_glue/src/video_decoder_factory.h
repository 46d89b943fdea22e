// The video decoders the program receives with, all libwebrtc's own: VP8 and VP9 over libvpx, H.264
// over FFmpeg when a probe at construction finds it working. AV1 is not advertised: this libwebrtc
// carries no AV1 decoder.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "api/video_codecs/video_decoder.h"
#include "api/video_codecs/video_decoder_factory.h"

namespace quorin::rtc_glue {

using H264DecoderMaker = std::function<std::unique_ptr<webrtc::VideoDecoder>()>;

class VideoDecoderFactory final : public webrtc::VideoDecoderFactory {
 public:
  VideoDecoderFactory();
  // The probe's two inputs: whether libwebrtc has its H.264 decoder, and how to make one.
  VideoDecoderFactory(bool h264_compiled_in, const H264DecoderMaker& make_h264);

  std::vector<webrtc::SdpVideoFormat> GetSupportedFormats() const override;
  CodecSupport QueryCodecSupport(const webrtc::SdpVideoFormat& format, bool reference_scaling) const override;
  std::unique_ptr<webrtc::VideoDecoder> CreateVideoDecoder(const webrtc::SdpVideoFormat& format) override;

  bool h264_available() const { return h264_available_; }

 private:
  bool h264_available_ = false;
};

}  // namespace quorin::rtc_glue
