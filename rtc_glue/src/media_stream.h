/*
 * Pairs a libwebrtc stream with a shared reference to the runtime.
 */
#pragma once

#include <memory>

#include "api/media_stream_interface.h"
#include "api/scoped_refptr.h"

namespace quorin::rtc_glue {

class RtcRuntime;

class MediaStream {
 public:
  MediaStream(std::shared_ptr<RtcRuntime> runtime, rtc::scoped_refptr<webrtc::MediaStreamInterface> stream)
      : runtime_(std::move(runtime)), stream_(std::move(stream)) {}

  const rtc::scoped_refptr<webrtc::MediaStreamInterface>& stream() const { return stream_; }
  const std::shared_ptr<RtcRuntime>& runtime() const { return runtime_; }

 private:
  // Declared before stream_, so it is destroyed after it and the runtime reference outlasts the
  // stream reference.
  std::shared_ptr<RtcRuntime> runtime_;
  rtc::scoped_refptr<webrtc::MediaStreamInterface> stream_;
};

}  // namespace quorin::rtc_glue
