// Packet-trailer handlers: the glue's trailer transformer on a video sender or receiver, switched on
// and off, with per-frame timing reported to the caller's observers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "rtc_binding/native/core.h"
#include "rtc_glue/src/callbacks.h"

namespace quorin::rtc_binding::native {

struct PeerConnectionFactory;
struct RtpSender;
struct RtpReceiver;

struct PacketTrailerHandler {
  std::shared_ptr<rtc_glue::PacketTrailerHandler> handle;
};

enum class FrameTimingStage : uint8_t { Received = 0, Ready = 1, Sent = 2 };

struct FrameTiming {
  FrameTimingStage stage = FrameTimingStage::Sent;
  uint64_t event_time_us = 0;
  uint64_t user_timestamp = 0;
  std::optional<uint32_t> frame_id;
  bool operator==(const FrameTiming&) const = default;
};

// Called on libwebrtc's frame-transform threads with no lock of the layer held.
using TimingObserver = std::shared_ptr<std::function<void(const FrameTiming&)>>;

namespace packet_trailer {
// The glue's stage numbers 0 and 1 are Received and Ready; every other is Sent.
FrameTimingStage stage_from_glue(int32_t stage);
FrameTiming timing_from_glue(const rtc_glue::FrameTimingEvent& event);

PacketTrailerHandler new_packet_trailer_handler_for_sender(const PeerConnectionFactory& factory,
                                                           const RtpSender& sender);
PacketTrailerHandler new_packet_trailer_handler_for_receiver(const PeerConnectionFactory& factory,
                                                             const RtpReceiver& receiver);
void set_enabled(const PacketTrailerHandler& handler, bool enabled);
// No observer clears the slot.
void set_publish_timing_observer(const PacketTrailerHandler& handler, TimingObserver observer);
void set_subscribe_timing_observer(const PacketTrailerHandler& handler, TimingObserver observer);
}  // namespace packet_trailer

}  // namespace quorin::rtc_binding::native
