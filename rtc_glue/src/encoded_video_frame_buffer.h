// One already-encoded access unit carried through libwebrtc's raw-frame pipeline, and the rate state
// a pre-encoded source shares with its units and the pass-through encoder: the rates libwebrtc
// allots, and key-frame requests arbitrated by the byte budget of the last IDR.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "api/scoped_refptr.h"
#include "api/video/encoded_image.h"
#include "api/video/video_frame_buffer.h"
#include "rtc_glue/src/trailer_format.h"
#include "rtc_glue/src/video_records.h"

namespace quorin::rtc_glue {

class PacketTrailerHandler;

// A request moves Idle to Requested, and a new key unit moves any state to InFlight. Sending that
// unit gives Idle; losing it gives Dropped, which returns to Requested at a poll after the
// deadline.
enum class IdrState : int32_t { Idle = 0, Requested = 1, InFlight = 2, Dropped = 3 };

// Steady-clock nanoseconds; tests hand in their own.
using SteadyClock = std::function<int64_t()>;
int64_t steady_clock_now();

using KeyframeFlag = std::shared_ptr<std::atomic<bool>>;

// Shared by threads: lock_ guards the mutable fields except the atomic sequence counter. The
// KeyframeFlag is passed in by the callers rather than stored here, and those calls must agree on
// one flag.
class EncodedRateControlState {
 public:
  explicit EncodedRateControlState(SteadyClock clock = steady_clock_now) : clock_(std::move(clock)) {}

  void request_idr(const KeyframeFlag& flag, std::string_view source);
  void on_rate_update(uint64_t bitrate_bps, double framerate_fps, int64_t now_ns);
  void set_keyframe_flag(uint64_t generation, bool value);
  bool keyframe_flag();
  // Hands out the latest update once and leaves a default one behind; updates that arrive between
  // two polls overwrite each other.
  RateUpdate take_rate_update();
  // Reading clears the flag, so two pollers would take requests from each other.
  bool take_keyframe_request(const KeyframeFlag& flag, int64_t now_ns);
  int64_t now() const { return clock_(); }

  // The units' half of the IDR bookkeeping.
  uint64_t next_sequence() { return next_sequence_.fetch_add(1); }
  void on_key_unit_created(uint64_t sequence, size_t size);
  void on_unit_sent(uint64_t sequence, const KeyframeFlag& flag);
  void on_unit_dropped(EncodedFrameKind kind, uint64_t sequence, const KeyframeFlag& flag);

  // Copied under one lock, so the four values belong to the same moment.
  struct Snapshot {
    IdrState idr_state;
    uint64_t idr_sequence;
    uint64_t bitrate_bps;
    int64_t idr_deadline_ns;
  };
  Snapshot snapshot();

 private:
  void request_locked(const KeyframeFlag& flag, std::string_view source);

  SteadyClock clock_;
  std::mutex lock_;
  RateUpdate pending_update_;
  uint64_t generation_ = 0;
  // Separate from the shared KeyframeFlag: it is written through set_keyframe_flag and plays no
  // part in the IDR states.
  bool keyframe_flag_ = false;
  // Starts at 1, so that a delta lost before the first key unit is newer than idr_sequence_ 0 and
  // asks for an IDR.
  std::atomic<uint64_t> next_sequence_{1};
  IdrState idr_state_ = IdrState::Idle;
  uint64_t idr_sequence_ = 0;
  // Used for the byte budget until the first nonzero rate arrives.
  uint64_t bitrate_bps_ = 2'500'000;
  int64_t idr_deadline_ns_ = 0;
};

// Metadata the source attached to a unit, stored by the pass-through encoder under the RTP
// timestamp the unit goes out with.
struct UnitTrailer {
  std::shared_ptr<PacketTrailerHandler> handler;
  TrailerMetadata metadata;
};

// Reference-counted like other libwebrtc buffers. The type is kNative because there are no pixels
// to hand out, so an encoder has to recognise it with from_frame_buffer.
class EncodedVideoFrameBuffer : public webrtc::VideoFrameBuffer {
 public:
  EncodedVideoFrameBuffer(int32_t width, int32_t height, EncodedCodec codec, EncodedFrameKind kind,
                          rtc::scoped_refptr<webrtc::EncodedImageBufferInterface> payload,
                          KeyframeFlag keyframe_request, std::shared_ptr<EncodedRateControlState> rate_state);
  ~EncodedVideoFrameBuffer() override;

  // Null for a null buffer, a non-native one or another native class. The result is borrowed and
  // adds no reference.
  static EncodedVideoFrameBuffer* from_frame_buffer(webrtc::VideoFrameBuffer* buffer);

  Type type() const override { return Type::kNative; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  rtc::scoped_refptr<webrtc::I420BufferInterface> ToI420() override;
  const webrtc::I420BufferInterface* GetI420() const override { return nullptr; }
  rtc::scoped_refptr<webrtc::VideoFrameBuffer> CropAndScale(int offset_x, int offset_y, int crop_width, int crop_height,
                                                            int scaled_width, int scaled_height) override;

  // Must be called before the last reference goes, or the destructor treats the unit as lost.
  void mark_sent();
  void request_keyframe(std::string_view source);

  EncodedCodec codec() const { return codec_; }
  EncodedFrameKind frame_kind() const { return frame_kind_; }
  const rtc::scoped_refptr<webrtc::EncodedImageBufferInterface>& payload() const { return payload_; }
  uint64_t sequence() const { return sequence_; }
  const std::shared_ptr<EncodedRateControlState>& rate_state() const { return rate_state_; }

  void set_trailer(UnitTrailer trailer) { trailer_ = std::move(trailer); }
  const std::optional<UnitTrailer>& trailer() const { return trailer_; }

 private:
  int32_t width_;
  int32_t height_;
  EncodedCodec codec_;
  EncodedFrameKind frame_kind_;
  rtc::scoped_refptr<webrtc::EncodedImageBufferInterface> payload_;
  KeyframeFlag keyframe_request_;
  std::shared_ptr<EncodedRateControlState> rate_state_;
  // Stays 0 without a rate state. Key and delta units draw from the same counter, so comparing
  // numbers gives their order of creation.
  uint64_t sequence_ = 0;
  std::atomic<bool> sent_{false};
  std::optional<UnitTrailer> trailer_;
};

}  // namespace quorin::rtc_glue
