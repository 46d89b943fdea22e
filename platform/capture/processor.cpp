#include "platform/capture/processor.h"

#include <cstring>

#include <libyuv/scale_argb.h>

namespace quorin::capture {

namespace {

// BT.709 limited range with coefficients scaled by 256 (219/255 and 224/255 folded in): 16-bit
// sums for luma, so the rows vectorise; each chroma coefficient row sums to 0.
constexpr std::uint16_t kYR = 47, kYG = 157, kYB = 16;
constexpr std::int32_t kUR = -26, kUG = -86, kUB = 112;
constexpr std::int32_t kVR = 112, kVG = -102, kVB = -10;

// The rows are built for the machine's wider vectors when it has them.
[[gnu::target_clones("avx2", "default")]] void luma_row(const std::uint8_t* __restrict in, std::uint8_t* __restrict out,
                                                        std::size_t w) {
  for (std::size_t x = 0; x < w; ++x) {
    const std::uint16_t b = in[4 * x], g = in[4 * x + 1], r = in[4 * x + 2];
    out[x] = static_cast<std::uint8_t>(((kYR * r + kYG * g + kYB * b + 128) >> 8) + 16);
  }
}

// One chroma row from two luma rows: each U, V pair of a 2 × 2 block's mean.
[[gnu::target_clones("avx2", "default")]] void chroma_row(const std::uint8_t* __restrict a,
                                                          const std::uint8_t* __restrict b,
                                                          std::uint8_t* __restrict out, std::size_t pairs) {
  for (std::size_t i = 0; i < pairs; ++i) {
    const std::int32_t bs = (a[8 * i] + a[8 * i + 4] + b[8 * i] + b[8 * i + 4] + 2) >> 2;
    const std::int32_t gs = (a[8 * i + 1] + a[8 * i + 5] + b[8 * i + 1] + b[8 * i + 5] + 2) >> 2;
    const std::int32_t rs = (a[8 * i + 2] + a[8 * i + 6] + b[8 * i + 2] + b[8 * i + 6] + 2) >> 2;
    out[2 * i] = static_cast<std::uint8_t>(((kUR * rs + kUG * gs + kUB * bs + 128) >> 8) + 128);
    out[2 * i + 1] = static_cast<std::uint8_t>(((kVR * rs + kVG * gs + kVB * bs + 128) >> 8) + 128);
  }
}

}  // namespace

std::size_t payload_size(Size size, PixelFormat format) {
  const std::size_t w = size.width, h = size.height;
  return format == PixelFormat::bgra ? w * h * 4 : w * h + w * (h / 2);
}

void bgra_to_nv12_bt709(const std::uint8_t* src, std::uint32_t pitch, Size size, std::uint8_t* dst) {
  const std::uint32_t w = size.width, h = size.height;
  std::uint8_t* uv_plane = dst + static_cast<std::size_t>(w) * h;
  for (std::uint32_t row = 0; row < h; ++row) {
    luma_row(src + static_cast<std::size_t>(row) * pitch, dst + static_cast<std::size_t>(row) * w, w);
  }
  for (std::uint32_t row = 0; row / 2 < h / 2; row += 2) {
    const std::uint8_t* a = src + static_cast<std::size_t>(row) * pitch;
    chroma_row(a, a + pitch, uv_plane + static_cast<std::size_t>(row / 2) * w, w / 2);
  }
}

void pack_rows(const std::uint8_t* src, std::uint32_t pitch, Size size, std::uint8_t* dst) {
  const std::size_t row_bytes = static_cast<std::size_t>(size.width) * 4;
  for (std::uint32_t row = 0; row < size.height; ++row) {
    std::memcpy(dst + row * row_bytes, src + static_cast<std::size_t>(row) * pitch, row_bytes);
  }
}

std::vector<std::uint8_t> mip_level(const Frame& frame, std::uint32_t factor) {
  const Size out{frame.content.width / factor, frame.content.height / factor};
  std::vector<std::uint8_t> level(static_cast<std::size_t>(out.width) * out.height * 4);
  libyuv::ARGBScale(frame.pixels.data(), static_cast<int>(frame.pitch), static_cast<int>(frame.content.width),
                    static_cast<int>(frame.content.height), level.data(), static_cast<int>(out.width * 4),
                    static_cast<int>(out.width), static_cast<int>(out.height), libyuv::kFilterBox);
  return level;
}

std::expected<Processor, std::string> Processor::create(ProcessorSupport support, Size source, Size target,
                                                        PixelFormat format) {
  if (support == ProcessorSupport::none) return std::unexpected("процессор кадров недоступен");
  if (format == PixelFormat::nv12 && support != ProcessorSupport::nv12) {
    return std::unexpected("процессор кадров не выдаёт NV12");
  }
  if (target.width == 0 || target.height == 0) return std::unexpected("пустой размер выхода");
  return Processor(source, target, format);
}

std::expected<const std::vector<std::uint8_t>*, std::string> Processor::convert(const Frame& frame) {
  if (frame.content != source_) return std::unexpected("кадр не того размера");
  if (frame.pitch < source_.width * 4 || frame.pixels.size() < static_cast<std::size_t>(frame.pitch) * source_.height) {
    return std::unexpected("кадр короче своих строк");
  }
  const std::uint8_t* rows = frame.pixels.data();
  std::uint32_t pitch = frame.pitch;
  if (source_ != target_) {
    scaled_.resize(static_cast<std::size_t>(target_.width) * target_.height * 4);
    const int failed =
        libyuv::ARGBScale(rows, static_cast<int>(pitch), static_cast<int>(source_.width),
                          static_cast<int>(source_.height), scaled_.data(), static_cast<int>(target_.width * 4),
                          static_cast<int>(target_.width), static_cast<int>(target_.height), libyuv::kFilterBilinear);
    if (failed != 0) return std::unexpected("масштаб не удался");
    rows = scaled_.data();
    pitch = target_.width * 4;
  }
  output_.resize(payload_size(target_, format_));
  if (format_ == PixelFormat::nv12) {
    bgra_to_nv12_bt709(rows, pitch, target_, output_.data());
  } else {
    pack_rows(rows, pitch, target_, output_.data());
  }
  return &output_;
}

}  // namespace quorin::capture
