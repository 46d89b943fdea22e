// Per-frame metadata in a trailer of the encoded frame: appended between encoder and packetizer,
// removed between depacketizer and decoder, with timing reports to the binding layer's observers.
// Both ends key a frame by its RTP timestamp.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "api/frame_transformer_interface.h"
#include "api/rtp_receiver_interface.h"
#include "api/rtp_sender_interface.h"
#include "api/scoped_refptr.h"
#include "rtc_glue/src/callbacks.h"
#include "rtc_glue/src/frame_callbacks.h"
#include "rtc_glue/src/trailer_format.h"

namespace quorin::rtc_glue {

class RtcRuntime;

inline constexpr size_t kTrailerMetadataEntries = 300;

// The metadata waiting for its frame, at most 300 keys; the oldest key goes first.
class FrameMetadataStore {
 public:
  void store(uint32_t rtp_timestamp, TrailerMetadata metadata);
  std::optional<TrailerMetadata> find(uint32_t rtp_timestamp);
  size_t size();

 private:
  std::mutex lock_;
  std::unordered_map<uint32_t, TrailerMetadata> entries_;
  std::deque<uint32_t> order_;
};

class PacketTrailerTransformer : public CallbackTransformer {
 public:
  enum Direction : int32_t { kSend = 0, kReceive = 1 };
  // Wall-clock microseconds of a timing report; tests hand in their own.
  using WallClock = int64_t (*)();

  explicit PacketTrailerTransformer(Direction direction, WallClock wall_clock = nullptr);

  void Transform(std::unique_ptr<webrtc::TransformableFrameInterface> frame) override;

  void set_enabled(bool enabled) { enabled_.store(enabled); }
  void set_publish_observer(VideoPublishTimingObserverWrapper observer);
  void clear_publish_observer();
  void set_subscribe_observer(VideoSubscribeTimingObserverWrapper observer);
  void clear_subscribe_observer();
  void report_publish(int32_t kind, uint64_t user_timestamp, uint32_t frame_id);

  FrameMetadataStore& metadata() { return metadata_; }
  // libwebrtc adds each stream's own offset to the RTP timestamp the encoder gave a frame. The
  // pass-through encoder announces each frame it hands on; frames reach the send path in that
  // order, so each one teaches the stream's offset.
  void expect_frame(uint32_t encoder_timestamp);
  void frame_done(bool delivered);
  // Payload types of the negotiated codecs that are AV1; a frame of another payload type is not.
  void set_codecs(const std::vector<webrtc::RtpCodecParameters>& codecs);
  bool knows_payload_type(uint8_t payload_type);
  void on_unknown_payload_type(std::function<void()> refresh);

 private:
  void transform_send(std::unique_ptr<webrtc::TransformableFrameInterface> frame);
  void transform_receive(std::unique_ptr<webrtc::TransformableFrameInterface> frame);
  bool is_av1(uint8_t payload_type);
  void report_subscribe(int32_t kind, int64_t time_us, uint64_t user_timestamp, uint32_t frame_id);
  int64_t wall_now() const;
  uint32_t encoder_timestamp(uint32_t ssrc, uint32_t rtp_timestamp);

  const Direction direction_;
  const WallClock wall_clock_;
  std::atomic<bool> enabled_{true};
  FrameMetadataStore metadata_;
  std::mutex offsets_lock_;
  std::deque<uint32_t> announced_;
  std::unordered_map<uint32_t, uint32_t> offsets_;  // per SSRC
  std::mutex codecs_lock_;
  std::map<uint8_t, bool> av1_payload_types_;
  std::function<void()> refresh_codecs_;
  std::atomic<bool> refresh_pending_{false};
  std::mutex publish_lock_;
  std::atomic<bool> publish_present_{false};
  std::shared_ptr<VideoPublishTimingObserverWrapper> publish_observer_;
  std::mutex subscribe_lock_;
  std::atomic<bool> subscribe_present_{false};
  std::shared_ptr<VideoSubscribeTimingObserverWrapper> subscribe_observer_;
};

class PacketTrailerHandler {
 public:
  PacketTrailerHandler(std::shared_ptr<RtcRuntime> runtime, rtc::scoped_refptr<PacketTrailerTransformer> transformer,
                       rtc::scoped_refptr<webrtc::RtpSenderInterface> sender,
                       rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver);
  ~PacketTrailerHandler();

  void set_enabled(bool enabled) { transformer_->set_enabled(enabled); }
  // Under the RTP timestamp the encoder gives the frame.
  void store_frame_metadata(uint32_t rtp_timestamp, const TrailerMetadata& metadata);
  void report_publish_timing(int32_t kind, uint64_t user_timestamp, uint32_t frame_id);
  rtc::scoped_refptr<PacketTrailerTransformer> transformer() const { return transformer_; }

  // The transformer's codec table read again from the sender's or receiver's parameters.
  struct Endpoint {
    rtc::scoped_refptr<PacketTrailerTransformer> transformer;
    rtc::scoped_refptr<webrtc::RtpSenderInterface> sender;
    rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver;
    void read_codecs() const;
  };

 private:
  std::shared_ptr<RtcRuntime> runtime_;
  rtc::scoped_refptr<PacketTrailerTransformer> transformer_;
  std::shared_ptr<Endpoint> endpoint_;
};

// Installs a transformer on the sender (between encoder and packetizer) or the receiver (between
// depacketizer and decoder), replacing any installed before.
std::shared_ptr<PacketTrailerHandler> new_sender_trailer_handler(std::shared_ptr<RtcRuntime> runtime,
                                                                 rtc::scoped_refptr<webrtc::RtpSenderInterface> sender);
std::shared_ptr<PacketTrailerHandler> new_receiver_trailer_handler(
    std::shared_ptr<RtcRuntime> runtime, rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver);

}  // namespace quorin::rtc_glue
