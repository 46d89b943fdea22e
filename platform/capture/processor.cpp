#include "platform/capture/processor.h"

#include <cstring>

#include <libyuv/scale_argb.h>

namespace quorin::capture {

namespace {

// BT.709 limited range, coefficients scaled by 2^16 (219/255 and 224/255 folded in).
constexpr int kYR = 11966, kYG = 40254, kYB = 4064;
constexpr int kUR = -6596, kUG = -22189, kUB = 28785;
constexpr int kVR = 28785, kVG = -26145, kVB = -2640;
constexpr int kRound = 1 << 15;

inline std::uint8_t luma(int b, int g, int r) {
  return static_cast<std::uint8_t>(((kYR * r + kYG * g + kYB * b + kRound) >> 16) + 16);
}

}  // namespace

std::size_t payload_size(Size size, PixelFormat format) {
  const std::size_t w = size.width, h = size.height;
  return format == PixelFormat::bgra ? w * h * 4 : w * h + w * (h / 2);
}

void bgra_to_nv12_bt709(const std::uint8_t* src, std::uint32_t pitch, Size size, std::uint8_t* dst) {
  const std::uint32_t w = size.width, h = size.height;
  std::uint8_t* y_plane = dst;
  std::uint8_t* uv_plane = dst + static_cast<std::size_t>(w) * h;
  for (std::uint32_t row = 0; row < h; ++row) {
    const std::uint8_t* in = src + static_cast<std::size_t>(row) * pitch;
    std::uint8_t* out = y_plane + static_cast<std::size_t>(row) * w;
    for (std::uint32_t x = 0; x < w; ++x) out[x] = luma(in[4 * x], in[4 * x + 1], in[4 * x + 2]);
  }
  for (std::uint32_t row = 0; row / 2 < h / 2; row += 2) {
    const std::uint8_t* a = src + static_cast<std::size_t>(row) * pitch;
    const std::uint8_t* b = a + pitch;
    std::uint8_t* out = uv_plane + static_cast<std::size_t>(row / 2) * w;
    for (std::uint32_t x = 0; x + 1 < w; x += 2) {
      const int bs = a[4 * x] + a[4 * x + 4] + b[4 * x] + b[4 * x + 4];
      const int gs = a[4 * x + 1] + a[4 * x + 5] + b[4 * x + 1] + b[4 * x + 5];
      const int rs = a[4 * x + 2] + a[4 * x + 6] + b[4 * x + 2] + b[4 * x + 6];
      // Sums of four: the shift takes the mean with the scale.
      out[x] = static_cast<std::uint8_t>(((kUR * rs + kUG * gs + kUB * bs + (kRound << 2)) >> 18) + 128);
      out[x + 1] = static_cast<std::uint8_t>(((kVR * rs + kVG * gs + kVB * bs + (kRound << 2)) >> 18) + 128);
    }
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
