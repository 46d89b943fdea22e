// The one video encoder factory of the peer connection factory: each sender's format names its
// backend in "x-livekit-video-encoder-backend"; "preencoded" gets the pass-through encoder and never
// a real one, and every real encoder is guarded against pre-encoded units.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/video_codecs/video_encoder.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "rtc_glue/src/video_records.h"

namespace quorin::rtc_glue {

inline constexpr const char* kEncoderBackendParameter = "x-livekit-video-encoder-backend";
// The known numbers 0 to 6; any other number is none (no preference).
std::optional<EncoderBackend> encoder_backend_from_number(int32_t number);
const char* encoder_backend_text(EncoderBackend backend);
// "software" to "preencoded", compared exactly; "auto" and anything else are none.
std::optional<EncoderBackend> encoder_backend_from_text(const std::string& text);

std::optional<EncoderBackend> parse_encoder_backend(const webrtc::SdpVideoFormat& format);
webrtc::SdpVideoFormat strip_encoder_backend(const webrtc::SdpVideoFormat& format);
webrtc::SdpVideoFormat with_encoder_backend(const webrtc::SdpVideoFormat& format, EncoderBackend backend);
bool codec_names_match(const std::string& a, const std::string& b);

// libwebrtc's software encoders: VP8 and VP9 over libvpx, H.264 over OpenH264.
std::unique_ptr<webrtc::VideoEncoderFactory> software_encoder_factory();

class VideoEncoderFactory final : public webrtc::VideoEncoderFactory {
 public:
  class InternalFactory final : public webrtc::VideoEncoderFactory {
   public:
    InternalFactory();
    std::vector<webrtc::SdpVideoFormat> GetSupportedFormats() const override;
    std::vector<webrtc::SdpVideoFormat> GetImplementations() const override;
    CodecSupport QueryCodecSupport(const webrtc::SdpVideoFormat& format,
                                   absl::optional<std::string> scalability_mode) const override;
    std::unique_ptr<webrtc::VideoEncoder> CreateVideoEncoder(const webrtc::SdpVideoFormat& format) override;

   private:
    struct Entry {
      EncoderBackend backend;
      std::unique_ptr<webrtc::VideoEncoderFactory> factory;
    };
    bool takes(const Entry& entry, EncoderBackend wanted) const;
    static bool offers(const Entry& entry, const webrtc::SdpVideoFormat& supported,
                       const webrtc::SdpVideoFormat& format);

    std::unique_ptr<webrtc::VideoEncoderFactory> software_;
    std::vector<Entry> entries_;
  };

  VideoEncoderFactory() : internal_(std::make_unique<InternalFactory>()) {}
  std::vector<webrtc::SdpVideoFormat> GetSupportedFormats() const override { return internal_->GetSupportedFormats(); }
  std::vector<webrtc::SdpVideoFormat> GetImplementations() const override { return internal_->GetImplementations(); }
  CodecSupport QueryCodecSupport(const webrtc::SdpVideoFormat& format,
                                 absl::optional<std::string> scalability_mode) const override {
    return internal_->QueryCodecSupport(format, std::move(scalability_mode));
  }
  std::unique_ptr<webrtc::VideoEncoder> CreateVideoEncoder(const webrtc::SdpVideoFormat& format) override;

 private:
  std::unique_ptr<InternalFactory> internal_;
};

// Passes everything to the encoder it wraps except pre-encoded units, which it drops.
class EncodedFrameGuardEncoder final : public webrtc::VideoEncoder {
 public:
  explicit EncodedFrameGuardEncoder(std::unique_ptr<webrtc::VideoEncoder> inner) : inner_(std::move(inner)) {}
  void SetFecControllerOverride(webrtc::FecControllerOverride* override) override {
    inner_->SetFecControllerOverride(override);
  }
  int InitEncode(const webrtc::VideoCodec* settings, const Settings& encoder_settings) override {
    return inner_->InitEncode(settings, encoder_settings);
  }
  int32_t RegisterEncodeCompleteCallback(webrtc::EncodedImageCallback* callback) override {
    return inner_->RegisterEncodeCompleteCallback(callback);
  }
  int32_t Release() override { return inner_->Release(); }
  int32_t Encode(const webrtc::VideoFrame& frame, const std::vector<webrtc::VideoFrameType>* frame_types) override;
  void SetRates(const RateControlParameters& parameters) override { inner_->SetRates(parameters); }
  void OnPacketLossRateUpdate(float rate) override { inner_->OnPacketLossRateUpdate(rate); }
  void OnRttUpdate(int64_t rtt_ms) override { inner_->OnRttUpdate(rtt_ms); }
  void OnLossNotification(const LossNotification& notification) override { inner_->OnLossNotification(notification); }
  EncoderInfo GetEncoderInfo() const override { return inner_->GetEncoderInfo(); }

 private:
  std::unique_ptr<webrtc::VideoEncoder> inner_;
};

}  // namespace quorin::rtc_glue
