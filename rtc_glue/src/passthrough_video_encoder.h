// The encoder of pre-encoded video: hands each access unit's bytes to the RTP layer unchanged, with
// the codec description its packetizer needs, passes allotted rates into the unit's rate state and
// turns every situation that leaves receivers without a reference into a key-frame request.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "api/video_codecs/video_encoder.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "modules/video_coding/svc/scalable_video_controller_no_layering.h"
#include "rtc_glue/src/encoded_video_frame_buffer.h"

namespace quorin::rtc_glue {

webrtc::VideoCodecType codec_type_from_name(const std::string& name);
bool formats_match(const webrtc::SdpVideoFormat& requested, const webrtc::SdpVideoFormat& supported);

// No method changes formats_ after construction, so the queries need no lock.
class PassthroughVideoEncoderFactory final : public webrtc::VideoEncoderFactory {
 public:
  PassthroughVideoEncoderFactory();
  std::vector<webrtc::SdpVideoFormat> GetSupportedFormats() const override { return formats_; }
  std::vector<webrtc::SdpVideoFormat> GetImplementations() const override { return formats_; }
  CodecSupport QueryCodecSupport(const webrtc::SdpVideoFormat& format,
                                 absl::optional<std::string> scalability_mode) const override;
  std::unique_ptr<webrtc::VideoEncoder> CreateVideoEncoder(const webrtc::SdpVideoFormat& format) override;

 private:
  const webrtc::SdpVideoFormat* find(const webrtc::SdpVideoFormat& format) const;
  std::vector<webrtc::SdpVideoFormat> formats_;
};

// Bound to one codec at construction: InitEncode refuses settings of another codec, and Encode
// refuses units of another.
class PassthroughVideoEncoder final : public webrtc::VideoEncoder {
 public:
  explicit PassthroughVideoEncoder(webrtc::SdpVideoFormat format);

  void SetFecControllerOverride(webrtc::FecControllerOverride*) override {}
  int InitEncode(const webrtc::VideoCodec* settings, const Settings& encoder_settings) override;
  int32_t RegisterEncodeCompleteCallback(webrtc::EncodedImageCallback* callback) override;
  int32_t Release() override;
  int32_t Encode(const webrtc::VideoFrame& frame, const std::vector<webrtc::VideoFrameType>* frame_types) override;
  void SetRates(const RateControlParameters& parameters) override;
  void OnPacketLossRateUpdate(float) override {}
  void OnRttUpdate(int64_t) override {}
  void OnLossNotification(const LossNotification&) override {}
  EncoderInfo GetEncoderInfo() const override;

 private:
  // Not const, because for AV1 it moves svc_controller_ on by one frame.
  webrtc::CodecSpecificInfo codec_specific(const EncodedVideoFrameBuffer& unit);

  webrtc::SdpVideoFormat format_;
  webrtc::VideoCodecType codec_type_;
  // While set, Encode drops deltas. A key frame accepted by the callback clears it; a sequence
  // gap, an empty payload or a refusal by the callback sets it again.
  bool awaiting_keyframe_ = true;
  // Number of the unit Encode saw last, dropped or not; 0 means none yet or unnumbered.
  uint64_t last_sequence_ = 0;
  // Not owned; null before registration and after Release.
  webrtc::EncodedImageCallback* callback_ = nullptr;
  std::unique_ptr<webrtc::ScalableVideoControllerNoLayering> svc_controller_;
  // Latest header found in an AV1 unit; empty until one is seen.
  Bytes av1_sequence_header_;
  // Guards rate_state_, the pending rates and rates_undelivered_. The fields above are used
  // without it, so calls that touch them must not overlap.
  mutable std::mutex lock_;
  // Shared with the units; null after InitEncode or Release until Encode receives a unit that has
  // one.
  std::shared_ptr<EncodedRateControlState> rate_state_;
  uint64_t pending_bitrate_ = 0;
  double pending_framerate_ = 0;
  // Set when SetRates finds no rate state; cleared once a unit brings one, or by a reset.
  bool rates_undelivered_ = false;
};

}  // namespace quorin::rtc_glue
