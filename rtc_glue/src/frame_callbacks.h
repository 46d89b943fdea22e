// A frame transformer's side toward libwebrtc: the callback it registers without an SSRC and
// those it registers per SSRC, each replacing the one before, looked up for every frame.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "api/frame_transformer_interface.h"
#include "api/scoped_refptr.h"

namespace quorin::rtc_glue {

class CallbackTransformer : public webrtc::FrameTransformerInterface {
 public:
  void RegisterTransformedFrameCallback(rtc::scoped_refptr<webrtc::TransformedFrameCallback> callback) override {
    std::lock_guard guard(callbacks_lock_);
    callback_ = std::move(callback);
  }
  void RegisterTransformedFrameSinkCallback(rtc::scoped_refptr<webrtc::TransformedFrameCallback> callback,
                                            uint32_t ssrc) override {
    std::lock_guard guard(callbacks_lock_);
    ssrc_callbacks_[ssrc] = std::move(callback);
  }
  void UnregisterTransformedFrameCallback() override {
    std::lock_guard guard(callbacks_lock_);
    callback_ = nullptr;
  }
  void UnregisterTransformedFrameSinkCallback(uint32_t ssrc) override {
    std::lock_guard guard(callbacks_lock_);
    ssrc_callbacks_.erase(ssrc);
  }

 protected:
  // The SSRC's callback, else the general one; null when libwebrtc registered none.
  rtc::scoped_refptr<webrtc::TransformedFrameCallback> callback_for(uint32_t ssrc) {
    std::lock_guard guard(callbacks_lock_);
    const auto found = ssrc_callbacks_.find(ssrc);
    return found != ssrc_callbacks_.end() ? found->second : callback_;
  }

 private:
  std::mutex callbacks_lock_;
  rtc::scoped_refptr<webrtc::TransformedFrameCallback> callback_;
  std::unordered_map<uint32_t, rtc::scoped_refptr<webrtc::TransformedFrameCallback>> ssrc_callbacks_;
};

}  // namespace quorin::rtc_glue
