#pragma once
// The OpenH264 backend: an adapter with one candidate, a software encoder for screen content in
// real time with bitrate rate control, no frame skipping, no periodic key frames and fixed
// parameter-set ids. A worker thread of its own takes the input samples, so the asynchronous
// model is real: one need-input event per free input slot, one have-output event per picture.
#include <memory>

#include "platform/h264_encoder/transform.h"

namespace quorin::h264 {

inline constexpr char kOpenH264Name[] = "OpenH264 (программный)";
// Pictures the worker takes before it asks for more.
inline constexpr std::uint32_t kOpenH264InputSlots = 2;

std::shared_ptr<Adapter> openh264_adapter(DeviceInfo device = {});

}  // namespace quorin::h264
