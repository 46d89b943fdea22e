// Handles, errors, MediaType and the completion pattern.
#pragma once

#include "rtc_binding/native/core.h"

namespace rtc_binding {

using native::FatalError;
using native::RtcErrorType;
using native::RtcError;
using native::SdpParseError;
using native::MediaType;
using native::Pending;
using native::display;
using native::debug;
using native::debug_text;

namespace rtc_error = native::rtc_error;

}  // namespace rtc_binding
