// The data channel handle and the observer that forwards its events to the binding layer.
#pragma once

#include <memory>
#include <mutex>

#include "api/data_channel_interface.h"
#include "rtc_glue/src/callbacks.h"

namespace quorin::rtc_glue {

class RtcRuntime;
class DataChannel;

class NativeDataChannelObserver final : public webrtc::DataChannelObserver {
 public:
  NativeDataChannelObserver(DataChannelObserverWrapper wrapper, DataChannel* owner)
      : wrapper_(std::move(wrapper)), owner_(owner) {}
  void OnStateChange() override;
  void OnMessage(const webrtc::DataBuffer& buffer) override;
  void OnBufferedAmountChange(uint64_t sent_data_size) override;

 private:
  DataChannelObserverWrapper wrapper_;
  DataChannel* owner_;
};

class DataChannel {
 public:
  DataChannel(std::shared_ptr<RtcRuntime> runtime, rtc::scoped_refptr<webrtc::DataChannelInterface> channel);
  ~DataChannel();
  DataChannel(const DataChannel&) = delete;
  DataChannel& operator=(const DataChannel&) = delete;

  void register_observer(DataChannelObserverWrapper wrapper);
  const rtc::scoped_refptr<webrtc::DataChannelInterface>& channel() const { return channel_; }

 private:
  std::mutex lock_;
  std::shared_ptr<RtcRuntime> runtime_;
  rtc::scoped_refptr<webrtc::DataChannelInterface> channel_;
  std::unique_ptr<NativeDataChannelObserver> observer_;
};

webrtc::DataChannelInit to_webrtc(const DataChannelInit& init);

}  // namespace quorin::rtc_glue
