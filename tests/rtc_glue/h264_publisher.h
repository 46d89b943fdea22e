// OpenH264 units of a moving picture, for tests that push pre-encoded H.264.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "api/video/i420_buffer.h"
#include "api/video_codecs/video_codec.h"
#include "media/base/codec.h"
#include "modules/video_coding/codecs/h264/include/h264.h"
#include "modules/video_coding/include/video_codec_interface.h"
#include "rtc_glue/src/av1_bitstream.h"

namespace rtc_glue_test {

using quorin::rtc_glue::Bytes;

// OpenH264 units of a 1280×720 picture whose gradient moves every frame.
class H264Publisher final : public webrtc::EncodedImageCallback {
 public:
  H264Publisher() {
    cricket::VideoCodec codec(cricket::kH264CodecName);
    codec.SetParam(cricket::kH264FmtpPacketizationMode, "1");
    encoder_ = webrtc::H264Encoder::Create(codec);
    webrtc::VideoCodec settings;
    settings.codecType = webrtc::kVideoCodecH264;
    settings.width = 1280;
    settings.height = 720;
    settings.maxFramerate = 30;
    settings.startBitrate = 2500;
    settings.maxBitrate = 4000;
    settings.numberOfSimulcastStreams = 1;
    settings.simulcastStream[0] = {1280, 720, 30, 1, 4000, 2500, 300, 0, true};
    EXPECT_EQ(encoder_->InitEncode(&settings, {webrtc::VideoEncoder::Capabilities(false), 1, 1200}), 0);
    encoder_->RegisterEncodeCompleteCallback(this);
    webrtc::VideoBitrateAllocation allocation;
    allocation.SetBitrate(0, 0, 2'500'000);
    encoder_->SetRates({allocation, 30.0});
  }
  ~H264Publisher() override { encoder_->Release(); }

  struct Unit {
    Bytes bytes;
    bool key;
  };
  std::optional<Unit> next(bool key) {
    auto picture = webrtc::I420Buffer::Create(1280, 720);
    for (int y = 0; y < 720; ++y) {
      for (int x = 0; x < 1280; ++x) picture->MutableDataY()[y * picture->StrideY() + x] = (x + y + 8 * count_) & 0xFF;
    }
    std::fill_n(picture->MutableDataU(), picture->StrideU() * 360, 128);
    std::fill_n(picture->MutableDataV(), picture->StrideV() * 360, 128);
    ++count_;
    const std::vector<webrtc::VideoFrameType> types{key ? webrtc::VideoFrameType::kVideoFrameKey
                                                        : webrtc::VideoFrameType::kVideoFrameDelta};
    last_.reset();
    encoder_->Encode(webrtc::VideoFrame::Builder()
                         .set_video_frame_buffer(picture)
                         .set_timestamp_rtp(count_ * 3000)
                         .set_timestamp_us(count_ * 33'333)
                         .build(),
                     &types);
    return std::move(last_);
  }
  Result OnEncodedImage(const webrtc::EncodedImage& image, const webrtc::CodecSpecificInfo*) override {
    last_ = Unit{Bytes(image.data(), image.data() + image.size()),
                 image._frameType == webrtc::VideoFrameType::kVideoFrameKey};
    return Result(Result::OK);
  }

 private:
  std::unique_ptr<webrtc::VideoEncoder> encoder_;
  std::optional<Unit> last_;
  int count_ = 0;
};

}  // namespace rtc_glue_test
