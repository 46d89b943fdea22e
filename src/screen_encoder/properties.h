#pragma once
// The encoder settings that decide the stream's character: the video media types and the codec
// properties (constant bitrate, a 50 ms VBV buffer, no periodic key frames, low latency, and two
// settings only Intel adapters get).
#include <cstdint>
#include <expected>
#include <string>

#include "platform/h264_encoder/transform.h"
#include "src/screen_encoder/params.h"

namespace quorin::screen_encoder {

inline constexpr std::uint32_t kIntelVendorId = 0x8086;

h264::MediaType video_media_type(h264::Subtype subtype, const EncoderParams& params);

std::expected<void, std::string> set_codec_properties(h264::Transform& codec, std::uint32_t bitrate, bool intel);

}  // namespace quorin::screen_encoder
