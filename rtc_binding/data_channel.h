// Data channels.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/native/data_channel.h"

namespace rtc_binding {

using native::DataBuffer;
using native::DataChannel;
using native::DataChannelError;
using native::DataChannelInit;
using native::DataState;
using native::debug;
using native::display;

namespace data_channel = native::data_channel;
namespace data_channel_init = native::data_channel_init;

}  // namespace rtc_binding
