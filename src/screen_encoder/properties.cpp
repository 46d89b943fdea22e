#include "src/screen_encoder/properties.h"

#include "base/log.h"

namespace quorin::screen_encoder {

namespace p = h264::property;

h264::MediaType video_media_type(h264::Subtype subtype, const EncoderParams& params) {
  h264::MediaType type;
  type.subtype = subtype;
  type.width = params.width;
  type.height = params.height;
  type.fps_numerator = params.fps;
  type.fps_denominator = 1;
  type.interlace_mode = 2;  // progressive
  type.yuv_matrix = 1;      // BT.709
  type.nominal_range = 2;   // 16..235
  return type;
}

std::expected<void, std::string> set_codec_properties(h264::Transform& codec, std::uint32_t bitrate, bool intel) {
  auto logger = log::to("app_lib::screen_encoder");
  auto set = [&](std::string_view id, h264::Value value) -> std::expected<void, std::string> {
    auto done = codec.set_property(id, value);
    if (!done) return std::unexpected("свойство кодировщика " + std::string(id) + ": " + done.error());
    return {};
  };
  if (auto done = set(p::kRateControlMode, 0u); !done) return done;
  if (intel) {
    if (auto done = set(p::kTemporalLayerCount, 1u); !done) return done;
  }
  if (auto done = set(p::kMeanBitRate, bitrate); !done) return done;
  if (auto done = codec.set_property(p::kBufferSize, bitrate / 20); !done) {
    logger->warn("[показ·кодер] буфер VBV не принят: {}", done.error());
  }
  if (codec.property_supported(p::kAdaptiveMode)) {
    if (auto done = set(p::kAdaptiveMode, 1u); !done) return done;
  }
  if (auto done = set(p::kGopSize, 0u); !done) return done;
  const bool low_latency_supported = codec.property_supported(p::kLowLatencyMode);
  if (auto done = codec.set_property(p::kLowLatencyMode, true); !done) {
    if (low_latency_supported) {
      return std::unexpected("свойство кодировщика " + std::string(p::kLowLatencyMode) + ": " + done.error());
    }
    logger->warn("[показ·кодер] режим низкой задержки не принят: {}", done.error());
  }
  if (intel && codec.property_supported(p::kIntelLowPower)) {
    if (auto done = set(p::kIntelLowPower, 1u); !done) return done;
  }
  return {};
}

}  // namespace quorin::screen_encoder
