// RTP parameter and capability records: the interface's own (records/rtp_parameters.h), which the
// glue fills and reads.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/native/rtp_parameters.h"
#include "rtc_binding/records/rtp_parameters.h"

namespace quorin::rtc_binding {

using native::debug_text;

}  // namespace quorin::rtc_binding
