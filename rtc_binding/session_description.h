// Session descriptions and ICE candidates.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/native/session_description.h"

namespace quorin::rtc_binding {

using native::debug;
using native::display;
using native::IceCandidate;
using native::SdpType;
using native::SessionDescription;

namespace jsep = native::jsep;
namespace sdp_type = native::sdp_type;

}  // namespace quorin::rtc_binding
