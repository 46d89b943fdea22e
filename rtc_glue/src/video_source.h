// The entry of pre-encoded video into libwebrtc: each access unit rides a video frame as an
// EncodedVideoFrameBuffer; key-frame requests and allotted rates travel back through the source's
// rate state, which the publisher polls.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "api/scoped_refptr.h"
#include "media/base/adapted_video_track_source.h"
#include "rtc_base/timestamp_aligner.h"
#include "rtc_glue/src/encoded_video_frame_buffer.h"

namespace quorin::rtc_glue {

class VideoTrackSource {
 public:
  class InternalSource : public rtc::AdaptedVideoTrackSource {
   public:
    InternalSource(SourceResolution resolution, bool is_screencast, SteadyClock clock);

    SourceState state() const override { return kLive; }
    bool remote() const override { return false; }
    bool is_screencast() const override { return is_screencast_; }
    absl::optional<bool> needs_denoising() const override { return false; }
    void RequestRefreshFrame() override;

    bool capture_frame(int32_t width, int32_t height, const EncodedUnitInfo& info, ByteView payload,
                       const std::optional<TrailerMetadata>& metadata);
    bool take_keyframe_request();
    void set_keyframe_flag(uint64_t generation, bool flag) { rate_state_->set_keyframe_flag(generation, flag); }
    RateUpdate take_rate_update() { return rate_state_->take_rate_update(); }
    SourceResolution video_resolution();
    void set_packet_trailer_handler(std::shared_ptr<PacketTrailerHandler> handler);

    const std::shared_ptr<EncodedRateControlState>& rate_state() const { return rate_state_; }

   private:
    bool on_captured_frame(const webrtc::VideoFrame& frame, const std::optional<TrailerMetadata>& metadata);

    std::mutex lock_;
    rtc::TimestampAligner timestamp_aligner_;
    SourceResolution resolution_;
    std::shared_ptr<PacketTrailerHandler> trailer_handler_;
    KeyframeFlag keyframe_request_;
    std::shared_ptr<EncodedRateControlState> rate_state_;
    bool is_screencast_;
  };

  explicit VideoTrackSource(rtc::scoped_refptr<InternalSource> source) : source_(std::move(source)) {}
  const rtc::scoped_refptr<InternalSource>& source() const { return source_; }

 private:
  rtc::scoped_refptr<InternalSource> source_;
};

std::shared_ptr<VideoTrackSource> new_video_track_source(SourceResolution resolution, bool is_screencast,
                                                         SteadyClock clock = steady_clock_now);

}  // namespace quorin::rtc_glue
