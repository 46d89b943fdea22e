// Packet-trailer handlers and their timing observers.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/native/packet_trailer.h"

namespace quorin::rtc_binding {

using native::FrameTiming;
using native::FrameTimingStage;
using native::PacketTrailerHandler;
using native::TimingObserver;

namespace packet_trailer = native::packet_trailer;

}  // namespace quorin::rtc_binding
