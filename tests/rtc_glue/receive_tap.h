// A receiver's frame transformer for tests: the glue's trailer transformer does the work and the
// tap records what it hands on toward the decoder.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "api/frame_transformer_interface.h"
#include "api/make_ref_counted.h"
#include "rtc_glue/src/packet_trailer.h"

namespace rtc_glue_test {

using quorin::rtc_glue::Bytes;

// Sits where libwebrtc installs a receiver's transformer; our trailer transformer does the work and
// the tap sees what it hands on.
class ReceiveTap : public webrtc::FrameTransformerInterface {
 public:
  class Onward : public webrtc::TransformedFrameCallback {
   public:
    explicit Onward(ReceiveTap* tap) : tap_(tap) {}
    void OnTransformedFrame(std::unique_ptr<webrtc::TransformableFrameInterface> frame) override {
      tap_->on_stripped(std::move(frame));
    }

   private:
    ReceiveTap* tap_;
  };

  ReceiveTap() {
    inner_->RegisterTransformedFrameCallback(onward_);
    inner_->set_subscribe_observer({this, &kTable});
  }
  ~ReceiveTap() override {
    inner_->clear_subscribe_observer();
    inner_->UnregisterTransformedFrameCallback();
  }
  void Transform(std::unique_ptr<webrtc::TransformableFrameInterface> frame) override {
    inner_->Transform(std::move(frame));
  }
  void RegisterTransformedFrameCallback(rtc::scoped_refptr<webrtc::TransformedFrameCallback> callback) override {
    std::lock_guard guard(lock_);
    callback_ = std::move(callback);
  }
  void RegisterTransformedFrameSinkCallback(rtc::scoped_refptr<webrtc::TransformedFrameCallback> callback,
                                            uint32_t) override {
    RegisterTransformedFrameCallback(std::move(callback));
  }
  void UnregisterTransformedFrameCallback() override {
    std::lock_guard guard(lock_);
    callback_ = nullptr;
  }
  void UnregisterTransformedFrameSinkCallback(uint32_t) override { UnregisterTransformedFrameCallback(); }

  void on_stripped(std::unique_ptr<webrtc::TransformableFrameInterface> frame) {
    rtc::scoped_refptr<webrtc::TransformedFrameCallback> callback;
    {
      std::lock_guard guard(lock_);
      // A lost frame: the decoder never sees it.
      if (drop_next > 0) {
        --drop_next;
        return;
      }
      frames.push_back({pending_id, Bytes(frame->GetData().begin(), frame->GetData().end())});
      callback = callback_;
    }
    changed.notify_all();
    if (callback) callback->OnTransformedFrame(std::move(frame));
  }

  std::mutex lock_;
  std::condition_variable changed;
  // Each frame handed on with the frame id its trailer carried (0: none).
  std::vector<std::pair<uint32_t, Bytes>> frames;
  uint32_t pending_id = 0;
  size_t drop_next = 0;
  rtc::scoped_refptr<quorin::rtc_glue::PacketTrailerTransformer> inner_ =
      rtc::make_ref_counted<quorin::rtc_glue::PacketTrailerTransformer>(
          quorin::rtc_glue::PacketTrailerTransformer::kReceive);

 private:
  // Kind 1 comes just before the frame is handed on, on the same thread.
  static void on_timing(void* self, quorin::rtc_glue::FrameTimingEvent event) noexcept {
    auto* tap = static_cast<ReceiveTap*>(self);
    std::lock_guard guard(tap->lock_);
    if (event.kind == 1) tap->pending_id = event.frame_id;
  }
  static constexpr quorin::rtc_glue::VideoSubscribeTimingObserverVtable kTable{&ReceiveTap::on_timing,
                                                                               [](void*) noexcept {}};
  rtc::scoped_refptr<Onward> onward_ = rtc::make_ref_counted<Onward>(this);
  rtc::scoped_refptr<webrtc::TransformedFrameCallback> callback_;
};

}  // namespace rtc_glue_test
