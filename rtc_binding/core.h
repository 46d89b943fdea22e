// Handles, errors, MediaType and the completion pattern.
#pragma once

#include "rtc_binding/native/core.h"

namespace quorin::rtc_binding {

using native::debug;
using native::debug_text;
using native::display;
using native::FatalError;
using native::MediaType;
using native::Pending;
using native::RtcError;
using native::RtcErrorType;
using native::SdpParseError;

}  // namespace quorin::rtc_binding
