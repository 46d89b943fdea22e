/*
 * Carries already-encoded access units through libwebrtc's raw-frame path and decides when the
 * publisher has to produce a new IDR. Constructing a key unit starts a byte budget; the unit later
 * reports that it went out through mark_sent, or that it was lost through its destructor. A sent
 * IDR returns the state to Idle, while a lost one waits out its budget before the publisher's next
 * poll asks again. Publisher and units meet in the shared key-frame flag and in the rate state,
 * whose mutex guards the IDR bookkeeping.
 */
#include "rtc_glue/src/encoded_video_frame_buffer.h"

#include <chrono>

#include "api/video/i420_buffer.h"
#include "rtc_base/logging.h"

namespace quorin::rtc_glue {
namespace {

std::atomic<bool> to_i420_warned{false};

// Send time of `size` bytes at `bitrate_bps`, whole microseconds first.
int64_t budget_ns(size_t size, uint64_t bitrate_bps) {
  // 50,000 bytes at 2,500,000 bps give 160,000 us, so 160 ms. The divisor is never zero: the rate
  // starts at 2,500,000 and on_rate_update turns zero away.
  return static_cast<int64_t>(static_cast<uint64_t>(size) * 8'000'000 / bitrate_bps * 1000);
}

}  // namespace

int64_t steady_clock_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The caller must hold lock_, which is not recursive. Outside Idle the request is absorbed, since
// an IDR is already asked for, in flight or waiting for its retry.
void EncodedRateControlState::request_locked(const KeyframeFlag& flag, std::string_view source) {
  if (idr_state_ != IdrState::Idle) return;
  idr_state_ = IdrState::Requested;
  if (flag) flag->exchange(true);
  RTC_LOG(LS_INFO) << "[share-idr] request source=" << source;
}

void EncodedRateControlState::request_idr(const KeyframeFlag& flag, std::string_view source) {
  std::lock_guard guard(lock_);
  request_locked(flag, source);
}

void EncodedRateControlState::on_rate_update(uint64_t bitrate_bps, double framerate_fps, int64_t now_ns) {
  // A zero rate (libwebrtc pausing the stream) allots nothing the publisher could act on: it is no
  // update, and the last real rate keeps the byte budget meaningful.
  if (bitrate_bps == 0) return;
  std::lock_guard guard(lock_);
  pending_update_ = RateUpdate{true, bitrate_bps, framerate_fps, 0};
  // Rescales the rest of the wait with the old rate, so this must run before bitrate_bps_ is
  // replaced: 100 ms left at 2.5 Mbps become 50 ms at 5 Mbps.
  if (idr_deadline_ns_ > now_ns) {
    const uint64_t rest_us = static_cast<uint64_t>(idr_deadline_ns_ - now_ns) / 1000;
    idr_deadline_ns_ = now_ns + static_cast<int64_t>(rest_us * bitrate_bps_ / bitrate_bps * 1000);
  }
  pending_update_.generation = ++generation_;
  bitrate_bps_ = bitrate_bps;
}

void EncodedRateControlState::set_keyframe_flag(uint64_t generation, bool value) {
  std::lock_guard guard(lock_);
  // An answer to an outdated rate update is ignored, and so is generation 0, which no real update
  // carries.
  if (generation != 0 && generation == generation_) keyframe_flag_ = value;
}

bool EncodedRateControlState::keyframe_flag() {
  std::lock_guard guard(lock_);
  return keyframe_flag_;
}

RateUpdate EncodedRateControlState::take_rate_update() {
  std::lock_guard guard(lock_);
  return std::exchange(pending_update_, RateUpdate{});
}

bool EncodedRateControlState::take_keyframe_request(const KeyframeFlag& flag, int64_t now_ns) {
  std::lock_guard guard(lock_);
  // A dropped IDR is asked for again once its budget has passed; the exchange below then returns
  // true in this same call. The flag must not be null.
  if (idr_state_ == IdrState::Dropped && now_ns >= idr_deadline_ns_) {
    idr_state_ = IdrState::Requested;
    flag->exchange(true);
  }
  return flag->exchange(false);
}

void EncodedRateControlState::on_key_unit_created(uint64_t sequence, size_t size) {
  const int64_t now_ns = now();
  std::lock_guard guard(lock_);
  idr_sequence_ = sequence;
  idr_state_ = IdrState::InFlight;
  idr_deadline_ns_ = now_ns + budget_ns(size, bitrate_bps_);
}

void EncodedRateControlState::on_unit_sent(uint64_t sequence, const KeyframeFlag& flag) {
  std::lock_guard guard(lock_);
  // An older key unit going out late must not end the wait for the newer IDR that replaced it.
  if (sequence != idr_sequence_) return;
  idr_state_ = IdrState::Idle;
  idr_deadline_ns_ = 0;
  flag->exchange(false);
  RTC_LOG(LS_INFO) << "[share-idr] accepted-by-rtp-pacer";
}

// A lost delta matters only if it is newer than the last IDR, as later frames may refer to it.
// With IDR 7, losing delta 9 asks for a key frame, but losing delta 5 does not.
void EncodedRateControlState::on_unit_dropped(EncodedFrameKind kind, uint64_t sequence, const KeyframeFlag& flag) {
  std::lock_guard guard(lock_);
  if (kind == EncodedFrameKind::Key) {
    if (sequence == idr_sequence_ && idr_state_ == IdrState::InFlight) {
      idr_state_ = IdrState::Dropped;
      RTC_LOG(LS_INFO) << "[share-idr] dropped-idr; retry by byte budget";
    }
  } else if (sequence > idr_sequence_) {
    request_locked(flag, "unsent-delta-destructor");
  }
}

EncodedRateControlState::Snapshot EncodedRateControlState::snapshot() {
  std::lock_guard guard(lock_);
  return {idr_state_, idr_sequence_, bitrate_bps_, idr_deadline_ns_};
}

EncodedVideoFrameBuffer::EncodedVideoFrameBuffer(int32_t width, int32_t height, EncodedCodec codec,
                                                 EncodedFrameKind kind,
                                                 rtc::scoped_refptr<webrtc::EncodedImageBufferInterface> payload,
                                                 KeyframeFlag keyframe_request,
                                                 std::shared_ptr<EncodedRateControlState> rate_state)
    : width_(width),
      height_(height),
      codec_(codec),
      frame_kind_(kind),
      payload_(std::move(payload)),
      keyframe_request_(std::move(keyframe_request)),
      rate_state_(std::move(rate_state)) {
  if (!rate_state_) return;
  sequence_ = rate_state_->next_sequence();
  if (frame_kind_ != EncodedFrameKind::Key) return;
  // A null payload counts as zero bytes, which leaves no wait before a retry.
  rate_state_->on_key_unit_created(sequence_, payload_ ? payload_->size() : 0);
  if (keyframe_request_) keyframe_request_->exchange(false);
}

EncodedVideoFrameBuffer::~EncodedVideoFrameBuffer() {
  // A unit destroyed without mark_sent counts as lost, wherever in the pipeline its last reference
  // went away.
  if (sent_.load() || !keyframe_request_) return;
  if (rate_state_) {
    rate_state_->on_unit_dropped(frame_kind_, sequence_, keyframe_request_);
  } else {
    keyframe_request_->store(true);
  }
}

EncodedVideoFrameBuffer* EncodedVideoFrameBuffer::from_frame_buffer(webrtc::VideoFrameBuffer* buffer) {
  if (!buffer || buffer->type() != Type::kNative) return nullptr;
  return dynamic_cast<EncodedVideoFrameBuffer*>(buffer);
}

void EncodedVideoFrameBuffer::mark_sent() {
  // Set for delta units too, or their destructors would report them as lost.
  sent_.exchange(true);
  if (frame_kind_ != EncodedFrameKind::Key || !rate_state_ || !keyframe_request_) return;
  rate_state_->on_unit_sent(sequence_, keyframe_request_);
}

void EncodedVideoFrameBuffer::request_keyframe(std::string_view source) {
  if (!keyframe_request_) return;
  if (rate_state_) {
    rate_state_->request_idr(keyframe_request_, source);
  } else {
    keyframe_request_->store(true);
  }
}

rtc::scoped_refptr<webrtc::I420BufferInterface> EncodedVideoFrameBuffer::ToI420() {
  if (!to_i420_warned.exchange(true)) {
    RTC_LOG(LS_WARNING) << "EncodedVideoFrameBuffer::ToI420 cannot decode an encoded access unit; "
                           "returning black frames";
  }
  auto black = webrtc::I420Buffer::Create(width_, height_);
  webrtc::I420Buffer::SetBlack(black.get());
  return black;
}

rtc::scoped_refptr<webrtc::VideoFrameBuffer> EncodedVideoFrameBuffer::CropAndScale(int, int, int, int, int, int) {
  RTC_LOG(LS_WARNING) << "EncodedVideoFrameBuffer::CropAndScale is unsupported; returning the frame unscaled";
  // Another reference to this same buffer, so width and height stay those of the encoded unit
  // whatever was asked for.
  return rtc::scoped_refptr<webrtc::VideoFrameBuffer>(this);
}

}  // namespace quorin::rtc_glue
