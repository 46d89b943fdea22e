// Frame cryptors over libwebrtc's frame transformers (this libwebrtc has none of its own): one per
// sender or receiver and participant, switched off when made, reporting state changes to the
// binding layer; the chain that runs a cryptor and the packet-trailer transformer in sequence; and
// the data-packet cryptor.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "api/frame_transformer_interface.h"
#include "api/rtp_receiver_interface.h"
#include "api/rtp_sender_interface.h"
#include "api/scoped_refptr.h"
#include "rtc_glue/src/e2ee_records.h"
#include "rtc_glue/src/frame_callbacks.h"
#include "rtc_glue/src/key_provider.h"

namespace quorin::rtc_glue {

class RtcRuntime;
class PacketTrailerHandler;

class FrameCryptorTransformer : public CallbackTransformer {
 public:
  enum Direction : int32_t { kSend = 0, kReceive = 1 };
  FrameCryptorTransformer(Direction direction, std::string participant_id, e2ee::MediaKind kind, uint32_t algorithm,
                          std::shared_ptr<KeyProvider> keys);

  void Transform(std::unique_ptr<webrtc::TransformableFrameInterface> frame) override;

  void set_enabled(bool enabled) { enabled_.store(enabled); }
  // The video codec of each negotiated payload type; a frame of another type is told by its bytes.
  void set_codecs(std::unordered_map<uint8_t, e2ee::VideoCodec> codecs);
  void set_observer(std::shared_ptr<RtcFrameCryptorObserverWrapper> observer);
  FrameCryptionState last_state();

 private:
  // The new payload, or the state the frame failed with; none: pass the frame on unchanged.
  struct Outcome {
    std::optional<e2ee::Bytes> payload;
    FrameCryptionState state = FrameCryptionState::Ok;
    bool drop = false;
  };
  Outcome encrypt(webrtc::TransformableFrameInterface& frame);
  Outcome decrypt(webrtc::TransformableFrameInterface& frame);
  e2ee::FrameShape shape_of(webrtc::TransformableFrameInterface& frame) const;
  void report(FrameCryptionState state);

  const Direction direction_;
  const std::string participant_id_;
  const e2ee::MediaKind kind_;
  const uint32_t algorithm_;
  const std::shared_ptr<KeyProvider> keys_;
  std::atomic<bool> enabled_{false};
  mutable std::mutex codecs_lock_;
  std::unordered_map<uint8_t, e2ee::VideoCodec> codecs_;
  std::mutex send_counts_lock_;
  std::unordered_map<uint32_t, uint32_t> send_counts_;
  std::mutex state_lock_;
  FrameCryptionState state_ = FrameCryptionState::New;
  std::shared_ptr<RtcFrameCryptorObserverWrapper> observer_;
};

// Two transformers in sequence: frames go through the first, then the second, then to libwebrtc.
class ChainedFrameTransformer : public webrtc::FrameTransformerInterface {
 public:
  ChainedFrameTransformer(rtc::scoped_refptr<webrtc::FrameTransformerInterface> first,
                          rtc::scoped_refptr<webrtc::FrameTransformerInterface> second);
  void Transform(std::unique_ptr<webrtc::TransformableFrameInterface> frame) override;
  void RegisterTransformedFrameCallback(rtc::scoped_refptr<webrtc::TransformedFrameCallback> callback) override;
  void RegisterTransformedFrameSinkCallback(rtc::scoped_refptr<webrtc::TransformedFrameCallback> callback,
                                            uint32_t ssrc) override;
  void UnregisterTransformedFrameCallback() override;
  void UnregisterTransformedFrameSinkCallback(uint32_t ssrc) override;

 private:
  // The first transformer's callback: it hands each frame to the second.
  class Onward : public webrtc::TransformedFrameCallback {
   public:
    explicit Onward(rtc::scoped_refptr<webrtc::FrameTransformerInterface> second) : second_(std::move(second)) {}
    void OnTransformedFrame(std::unique_ptr<webrtc::TransformableFrameInterface> frame) override {
      second_->Transform(std::move(frame));
    }

   private:
    rtc::scoped_refptr<webrtc::FrameTransformerInterface> second_;
  };

  rtc::scoped_refptr<webrtc::FrameTransformerInterface> first_;
  rtc::scoped_refptr<webrtc::FrameTransformerInterface> second_;
  rtc::scoped_refptr<Onward> onward_;
};

class FrameCryptor {
 public:
  FrameCryptor(std::shared_ptr<RtcRuntime> runtime, std::string participant_id,
               rtc::scoped_refptr<FrameCryptorTransformer> transformer, std::shared_ptr<KeyProvider> keys,
               rtc::scoped_refptr<webrtc::RtpSenderInterface> sender,
               rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver);
  ~FrameCryptor();

  void set_enabled(bool enabled);
  void register_observer(RtcFrameCryptorObserverWrapper observer);
  void chain_packet_trailer(const std::shared_ptr<PacketTrailerHandler>& handler);
  const rtc::scoped_refptr<FrameCryptorTransformer>& transformer() const { return transformer_; }

 private:
  void read_codecs();

  std::shared_ptr<RtcRuntime> runtime_;
  std::string participant_id_;
  std::mutex lock_;
  rtc::scoped_refptr<FrameCryptorTransformer> transformer_;
  std::shared_ptr<KeyProvider> keys_;
  rtc::scoped_refptr<webrtc::RtpSenderInterface> sender_;
  rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver_;
  rtc::scoped_refptr<ChainedFrameTransformer> chain_;
};

class DataPacketCryptor {
 public:
  DataPacketCryptor(uint32_t algorithm, std::shared_ptr<KeyProvider> keys)
      : algorithm_(algorithm), keys_(std::move(keys)) {}
  // Failures raise std::runtime_error with the text the bridge hands on.
  EncryptedPacket encrypt(const std::string& participant_id, int32_t key_index, const std::vector<uint8_t>& data);
  std::vector<uint8_t> decrypt(const std::string& participant_id, const EncryptedPacket& packet);

 private:
  const uint32_t algorithm_;
  const std::shared_ptr<KeyProvider> keys_;
};

}  // namespace quorin::rtc_glue
