/*
 * Creates packet-trailer handlers for senders and receivers and carries their frame timing events
 * to observers. A setter boxes the observer in a holder and gives it to the glue with a table of
 * two functions: deliver, which converts each event and calls the observer, and release, which
 * frees the box. Publish and subscribe timing differ only in the wrapper and bridge call used.
 */
#include "rtc_binding/native/packet_trailer.h"

#include "rtc_binding/native/peer_connection_factory.h"
#include "rtc_binding/native/rtp_sender.h"
#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native {

namespace ffi = rtc_bridge::packet_trailer::ffi;

namespace {

rtc_glue::PacketTrailerHandler& glue(const PacketTrailerHandler& handler) {
  return get<rtc_glue::PacketTrailerHandler>(handler.handle, "PacketTrailerHandler");
}

// The box the glue holds: one reference of the caller's observer.
struct ObserverHolder {
  // Never empty: both setters turn an empty observer into a clear before a holder is made. deliver
  // relies on this when it dereferences without a test.
  TimingObserver observer;
};

void deliver(void* self, rtc_glue::FrameTimingEvent event) noexcept {
  guard_callback("frame timing",
                 [&] { (*static_cast<ObserverHolder*>(self)->observer)(packet_trailer::timing_from_glue(event)); });
}
void release(void* self) noexcept { delete static_cast<ObserverHolder*>(self); }

// Both tables use the same two functions, so an observer tells events apart by their stage, not by
// the route they took.
constexpr rtc_glue::VideoPublishTimingObserverVtable publish_vtable{deliver, release};
constexpr rtc_glue::VideoSubscribeTimingObserverVtable subscribe_vtable{deliver, release};

}  // namespace

// Any number other than 0 and 1 reads as Sent, so a further stage would need its own line here.
FrameTimingStage packet_trailer::stage_from_glue(int32_t stage) {
  if (stage == 0) return FrameTimingStage::Received;
  if (stage == 1) return FrameTimingStage::Ready;
  return FrameTimingStage::Sent;
}

FrameTiming packet_trailer::timing_from_glue(const rtc_glue::FrameTimingEvent& event) {
  FrameTiming timing{stage_from_glue(event.kind), static_cast<uint64_t>(event.time_us), event.user_timestamp, {}};
  // An id of 0 stands for no id and leaves the field at its empty default; an id of 7 is stored as
  // 7.
  if (event.frame_id != 0) timing.frame_id = event.frame_id;
  return timing;
}

PacketTrailerHandler packet_trailer::new_packet_trailer_handler_for_sender(const PeerConnectionFactory& factory,
                                                                           const RtpSender& sender) {
  auto& object = get<rtc_glue::PeerConnectionFactory>(factory.handle, "PeerConnectionFactory");
  // Called for the pass through get alone. The handle is then passed from a const reference, so
  // the caller's sender keeps its own.
  get<rtc_glue::RtpSender>(sender.handle, "RtpSender");
  return {ffi::new_packet_trailer_handler_for_sender(object, sender.handle)};
}

PacketTrailerHandler packet_trailer::new_packet_trailer_handler_for_receiver(const PeerConnectionFactory& factory,
                                                                             const RtpReceiver& receiver) {
  auto& object = get<rtc_glue::PeerConnectionFactory>(factory.handle, "PeerConnectionFactory");
  get<rtc_glue::RtpReceiver>(receiver.handle, "RtpReceiver");
  return {ffi::new_packet_trailer_handler_for_receiver(object, receiver.handle)};
}

void packet_trailer::set_enabled(const PacketTrailerHandler& handler, bool enabled) {
  ffi::set_enabled(glue(handler), enabled);
}

void packet_trailer::set_publish_timing_observer(const PacketTrailerHandler& handler, TimingObserver observer) {
  auto& object = glue(handler);
  // An empty observer removes the current one. This has to return before the holder is built.
  if (!observer) return ffi::clear_publish_timing_observer(object);
  // The wrapper takes over the raw holder, and release is what deletes it later; nothing here may
  // delete it.
  ffi::set_publish_timing_observer(
      object, rtc_glue::VideoPublishTimingObserverWrapper(new ObserverHolder{std::move(observer)}, &publish_vtable));
}

void packet_trailer::set_subscribe_timing_observer(const PacketTrailerHandler& handler, TimingObserver observer) {
  auto& object = glue(handler);
  if (!observer) return ffi::clear_subscribe_timing_observer(object);
  ffi::set_subscribe_timing_observer(object, rtc_glue::VideoSubscribeTimingObserverWrapper(
                                                 new ObserverHolder{std::move(observer)}, &subscribe_vtable));
}

}  // namespace quorin::rtc_binding::native
