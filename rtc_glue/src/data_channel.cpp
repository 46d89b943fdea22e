#include "rtc_glue/src/data_channel.h"

#include "rtc_base/logging.h"
#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_glue {

void NativeDataChannelObserver::OnStateChange() {
  wrapper_.vtable().on_state_change(wrapper_.object(), static_cast<int32_t>(owner_->channel()->state()));
}

void NativeDataChannelObserver::OnMessage(const ::webrtc::DataBuffer& buffer) {
  const uint8_t* data = buffer.size() == 0 ? nullptr : buffer.data.cdata();
  wrapper_.vtable().on_message(wrapper_.object(), data, buffer.size(), buffer.binary);
}

void NativeDataChannelObserver::OnBufferedAmountChange(uint64_t sent_data_size) {
  wrapper_.vtable().on_buffered_amount_change(wrapper_.object(), sent_data_size);
}

DataChannel::DataChannel(std::shared_ptr<RtcRuntime> runtime,
                         rtc::scoped_refptr<::webrtc::DataChannelInterface> channel)
    : runtime_(std::move(runtime)), channel_(std::move(channel)) {
  RTC_LOG(LS_VERBOSE) << "DataChannel::DataChannel()";
}

DataChannel::~DataChannel() {
  RTC_LOG(LS_VERBOSE) << "DataChannel::~DataChannel()";
  {
    std::lock_guard lock(lock_);
    channel_->UnregisterObserver();
    observer_.reset();
  }
  channel_ = nullptr;
  runtime_.reset();
}

void DataChannel::register_observer(DataChannelObserverWrapper wrapper) {
  std::lock_guard lock(lock_);
  channel_->UnregisterObserver();
  observer_ = std::make_unique<NativeDataChannelObserver>(std::move(wrapper), this);
  channel_->RegisterObserver(observer_.get());
}

::webrtc::DataChannelInit to_webrtc(const DataChannelInit& init) {
  ::webrtc::DataChannelInit result;
  result.reliable = false;
  result.ordered = init.ordered;
  if (init.has_max_retransmit_time) result.maxRetransmitTime = init.max_retransmit_time;
  if (init.has_max_retransmits) result.maxRetransmits = init.max_retransmits;
  result.protocol = init.protocol;
  result.negotiated = init.negotiated;
  result.id = init.id;
  // This libwebrtc revision takes the priority as its enumeration, not the 128..1024 weights.
  if (init.has_priority && init.priority >= 0 && init.priority <= 3) {
    result.priority = static_cast<::webrtc::Priority>(init.priority);
  }
  return result;
}

}  // namespace quorin::rtc_glue

namespace quorin::rtc_bridge::data_channel::ffi {

void register_observer(rtc_glue::DataChannel& channel, rtc_glue::DataChannelObserverWrapper observer) {
  channel.register_observer(std::move(observer));
}

bool send(rtc_glue::DataChannel& channel, const uint8_t* data, size_t size, bool binary) {
  ::webrtc::DataBuffer buffer(rtc::CopyOnWriteBuffer(data, size), binary);
  return channel.channel()->Send(buffer);
}

int32_t id(const rtc_glue::DataChannel& channel) { return channel.channel()->id(); }

std::string label(const rtc_glue::DataChannel& channel) { return rtc_glue::utf8_lossy(channel.channel()->label()); }

int32_t state(const rtc_glue::DataChannel& channel) { return static_cast<int32_t>(channel.channel()->state()); }

}  // namespace quorin::rtc_bridge::data_channel::ffi
