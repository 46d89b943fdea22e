#pragma once
// The OpenH264 settings of a screen encoder, in one place for the backend and the benchmark that
// compares it with the bare library: screen content in real time, bitrate rate control, frame
// skipping off, no periodic key frames, fixed parameter-set ids, one layer, constrained baseline.
#include <wels/codec_api.h>

#include <cstdint>

namespace quorin::h264 {

// `params` holds the library's defaults (GetDefaultParams) on entry.
void screen_settings(SEncParamExt& params, std::uint32_t width, std::uint32_t height, float fps, std::uint32_t bitrate);

}  // namespace quorin::h264
