#pragma once
// The frame processor, CPU work here: scaling (libyuv's bilinear ARGBScale) and conversion to NV12
// with the BT.709 matrix in limited range (16..235 luma, 16..240 chroma), which libyuv's own
// ARGBToNV12 (BT.601) does not give. Outputs are packed rows without padding.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "platform/capture/capture.h"

namespace quorin::capture {

enum class PixelFormat : std::uint32_t { bgra = 0, nv12 = 1 };

// Payload bytes of one packed frame: w × h × 4, or w × h + w × ⌊h / 2⌋.
std::size_t payload_size(Size size, PixelFormat format);

// BGRA rows of `pitch` bytes into NV12 (`dst` holds payload_size bytes); chroma is the mean of
// each 2 × 2 block. An odd width is not supported: the caller's sizes are even.
void bgra_to_nv12_bt709(const std::uint8_t* src, std::uint32_t pitch, Size size, std::uint8_t* dst);

// Rows of `pitch` bytes packed into `dst` (w × 4 bytes a row).
void pack_rows(const std::uint8_t* src, std::uint32_t pitch, Size size, std::uint8_t* dst);

// A box reduction by `factor` (2, 4 or 8): the mip level log2(factor) of the frame.
std::vector<std::uint8_t> mip_level(const Frame& frame, std::uint32_t factor);
// The same into `level`, resized to the level: storage of that size already is written over as it
// is, without new pages to fault in or clear.
void mip_level_into(const Frame& frame, std::uint32_t factor, std::vector<std::uint8_t>& level);

// One set-up for one (source size, target size, output format).
class Processor {
 public:
  // Refused when the device's processor cannot make `format`.
  static std::expected<Processor, std::string> create(ProcessorSupport support, Size source, Size target,
                                                      PixelFormat format);
  // The frame, scaled to the target and converted into `out` (payload_size bytes).
  Done convert_into(const Frame& frame, std::span<std::uint8_t> out);
  // The same into the processor's own output, which stays readable until the next.
  std::expected<const std::vector<std::uint8_t>*, std::string> convert(const Frame& frame);
  PixelFormat format() const { return format_; }
  Size target() const { return target_; }

 private:
  Processor(Size source, Size target, PixelFormat format) : source_(source), target_(target), format_(format) {}
  Size source_;
  Size target_;
  PixelFormat format_;
  std::vector<std::uint8_t> scaled_;
  std::vector<std::uint8_t> output_;
};

}  // namespace quorin::capture
