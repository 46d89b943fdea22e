#pragma once
// What an encoder is made for and what it hands on.
#include <cstdint>
#include <vector>

namespace quorin::screen_encoder {

struct EncoderParams {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t bitrate = 0;  // mean, bits per second
};

// One encoded picture in Annex-B form.
struct AccessUnit {
  std::vector<std::uint8_t> bytes;
  std::int64_t timestamp_us = 0;
  bool key = false;
};

inline constexpr std::uint32_t kMinBitrate = 150'000;
inline constexpr std::uint32_t kMaxBitrate = 50'000'000;

}  // namespace quorin::screen_encoder
