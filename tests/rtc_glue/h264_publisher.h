// OpenH264 units of a moving picture, for tests that push pre-encoded H.264.
#pragma once

#include <algorithm>
#include <cstdint>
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

// OpenH264 units of a picture whose gradient moves every frame, at 30 frames a second.
class H264Publisher final : public webrtc::EncodedImageCallback {
 public:
  // A failed setup does not throw; it shows only in ready(), which a test should check before
  // encoding. The settings take kilobits and the later allocation takes bits: 2,500,000 becomes a
  // start of 2500 and a maximum of 4000.
  explicit H264Publisher(int width = 1280, int height = 720, uint32_t bitrate_bps = 2'500'000)
      : width_(width), height_(height) {
    cricket::VideoCodec codec(cricket::kH264CodecName);
    codec.SetParam(cricket::kH264FmtpPacketizationMode, "1");
    encoder_ = webrtc::H264Encoder::Create(codec);
    const unsigned kbps = bitrate_bps / 1000;
    webrtc::VideoCodec settings;
    settings.codecType = webrtc::kVideoCodecH264;
    settings.width = width;
    settings.height = height;
    settings.maxFramerate = 30;
    settings.startBitrate = kbps;
    settings.maxBitrate = kbps * 8 / 5;
    settings.numberOfSimulcastStreams = 1;
    // Filled by position: after the frame rate come one temporal layer, then the maximum, target
    // and minimum bitrate in kbps. The maximum stands before the target, so swapping them would
    // still compile.
    settings.simulcastStream[0] = {static_cast<unsigned short>(width),
                                   static_cast<unsigned short>(height),
                                   30,
                                   1,
                                   kbps * 8 / 5,
                                   kbps,
                                   300,
                                   0,
                                   true};
    ready_ = encoder_->InitEncode(&settings, {webrtc::VideoEncoder::Capabilities(false), 1, 1200}) == 0;
    encoder_->RegisterEncodeCompleteCallback(this);
    webrtc::VideoBitrateAllocation allocation;
    allocation.SetBitrate(0, 0, bitrate_bps);
    encoder_->SetRates({allocation, 30.0});
  }
  ~H264Publisher() override { encoder_->Release(); }

  bool ready() const { return ready_; }

  struct Unit {
    Bytes bytes;
    bool key;
  };
  // The next picture of the moving pattern.
  rtc::scoped_refptr<webrtc::I420Buffer> picture() {
    // Luma is a diagonal gradient that moves by 8 per picture and wraps at 256: x 250, y 10 in the
    // first picture gives 260, stored as 4. Chroma stays at 128, which is grey.
    auto picture = webrtc::I420Buffer::Create(width_, height_);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x)
        picture->MutableDataY()[y * picture->StrideY() + x] = (x + y + 8 * count_) & 0xFF;
    }
    std::fill_n(picture->MutableDataU(), picture->StrideU() * picture->ChromaHeight(), 128);
    std::fill_n(picture->MutableDataV(), picture->StrideV() * picture->ChromaHeight(), 128);
    ++count_;
    return picture;
  }
  // Returns nothing when the encoder delivers no unit. It relies on OnEncodedImage running inside
  // Encode.
  std::optional<Unit> encode(const rtc::scoped_refptr<webrtc::I420Buffer>& picture, bool key) {
    const std::vector<webrtc::VideoFrameType> types{key ? webrtc::VideoFrameType::kVideoFrameKey
                                                        : webrtc::VideoFrameType::kVideoFrameDelta};
    // Cleared first, or a dropped frame would return what the previous call left here.
    last_.reset();
    // Counted apart from the pictures, so encoding one picture twice still advances time. A step
    // of 3000 is one frame at 30 a second on the 90 kHz RTP clock.
    ++encoded_;
    encoder_->Encode(webrtc::VideoFrame::Builder()
                         .set_video_frame_buffer(picture)
                         .set_timestamp_rtp(encoded_ * 3000)
                         .set_timestamp_us(encoded_ * 33'333)
                         .build(),
                     &types);
    return std::move(last_);
  }
  std::optional<Unit> next(bool key) { return encode(picture(), key); }

  Result OnEncodedImage(const webrtc::EncodedImage& image, const webrtc::CodecSpecificInfo*) override {
    // The bytes are copied because the image belongs to the encoder. The key flag tells what was
    // produced, which may be a key frame nobody asked for.
    last_ = Unit{Bytes(image.data(), image.data() + image.size()),
                 image._frameType == webrtc::VideoFrameType::kVideoFrameKey};
    return Result(Result::OK);
  }

 private:
  int width_;
  int height_;
  bool ready_ = false;
  std::unique_ptr<webrtc::VideoEncoder> encoder_;
  std::optional<Unit> last_;
  int count_ = 0;
  uint32_t encoded_ = 0;
};

}  // namespace rtc_glue_test
