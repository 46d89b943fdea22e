// Data channels.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/native/data_channel.h"

namespace quorin::rtc_binding {

using native::DataBuffer;
using native::DataChannel;
using native::DataChannelError;
using native::DataChannelInit;
using native::DataState;
using native::debug;
using native::display;

namespace data_channel = native::data_channel;

}  // namespace quorin::rtc_binding
