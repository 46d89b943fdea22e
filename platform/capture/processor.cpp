#include "platform/capture/processor.h"

#include <cstring>

#include <immintrin.h>

#include <libyuv/scale_argb.h>

namespace quorin::capture {

namespace {

// BT.709 limited range with coefficients scaled by 256 (219/255 and 224/255 folded in); each
// chroma coefficient row sums to 0.
constexpr std::uint16_t kYR = 47, kYG = 157, kYB = 16;
constexpr std::int32_t kUR = -26, kUG = -86, kUB = 112;
constexpr std::int32_t kVR = 112, kVG = -102, kVB = -10;

void nv12_luma_scalar(const std::uint8_t* in, std::uint8_t* out, std::size_t from, std::size_t w) {
  for (std::size_t x = from; x < w; ++x) {
    const std::uint16_t b = in[4 * x], g = in[4 * x + 1], r = in[4 * x + 2];
    out[x] = static_cast<std::uint8_t>(((kYR * r + kYG * g + kYB * b + 128) >> 8) + 16);
  }
}

void nv12_chroma_scalar(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, std::size_t from,
                        std::size_t pairs) {
  for (std::size_t i = from; i < pairs; ++i) {
    const std::int32_t bs = (a[8 * i] + a[8 * i + 4] + b[8 * i] + b[8 * i + 4] + 2) >> 2;
    const std::int32_t gs = (a[8 * i + 1] + a[8 * i + 5] + b[8 * i + 1] + b[8 * i + 5] + 2) >> 2;
    const std::int32_t rs = (a[8 * i + 2] + a[8 * i + 6] + b[8 * i + 2] + b[8 * i + 6] + 2) >> 2;
    out[2 * i] = static_cast<std::uint8_t>(((kUR * rs + kUG * gs + kUB * bs + 128) >> 8) + 128);
    out[2 * i + 1] = static_cast<std::uint8_t>(((kVR * rs + kVG * gs + kVB * bs + 128) >> 8) + 128);
  }
}

// The same sums 32 pixels of two rows at a time, exactly: bytes multiplied by byte coefficients
// (pmaddubsw) and pairs of words by word coefficients (pmaddwd), with few shuffles, since those
// share one port. Eight pixels' lumas as 32-bit words: 157·G is 29·G among the byte products plus
// 128·G taken from G's bits, so every product fits a signed byte coefficient.
[[gnu::target("avx2")]] inline __m256i nv12_eight_lumas(__m256i px) {
  const __m256i coeffs = _mm256_set1_epi32(kYB | (kYG - 128) << 8 | kYR << 16);  // bytes B G R A
  const __m256i sums = _mm256_madd_epi16(_mm256_maddubs_epi16(px, coeffs), _mm256_set1_epi16(1));
  const __m256i g128 = _mm256_and_si256(_mm256_srli_epi32(px, 1), _mm256_set1_epi32(0xFF << 7));
  // (sum + 128 >> 8) + 16 in one shift.
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(sums, g128), _mm256_set1_epi32(128 + (16 << 8))), 8);
}

// Four blocks (eight pixels of each row) as 32-bit words U V U V ...: each pixel pair's channels
// side by side (one byte shuffle), summed pairwise, the rows added and rounded to means.
[[gnu::target("avx2")]] inline __m256i nv12_four_blocks(__m256i ra, __m256i rb) {
  const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7,
                                         8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i sums = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(ra, pairs), ones),
                                        _mm256_maddubs_epi16(_mm256_shuffle_epi8(rb, pairs), ones));
  const __m256i means = _mm256_srli_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(2)), 2);  // B G R A words
  const __m256i u_row = _mm256_setr_epi16(kUB, kUG, kUR, 0, kUB, kUG, kUR, 0, kUB, kUG, kUR, 0, kUB, kUG, kUR, 0);
  const __m256i v_row = _mm256_setr_epi16(kVB, kVG, kVR, 0, kVB, kVG, kVR, 0, kVB, kVG, kVR, 0, kVB, kVG, kVR, 0);
  const __m256i u = _mm256_madd_epi16(means, u_row),
                v = _mm256_madd_epi16(means, v_row);  // per block: B·kB + G·kG | R·kR
  // U's two halves summed into the block's low word, V's into its high one.
  const __m256i uv = _mm256_blend_epi32(_mm256_add_epi32(u, _mm256_srli_epi64(u, 32)),
                                        _mm256_add_epi32(v, _mm256_slli_epi64(v, 32)), 0b10101010);
  // (sum + 128 >> 8) + 128 in one shift: the sum is above -32768.
  return _mm256_srli_epi32(_mm256_add_epi32(uv, _mm256_set1_epi32(128 + (128 << 8))), 8);
}

// Four vectors of eight 32-bit values within 0..255 stored as 32 bytes in order.
[[gnu::target("avx2")]] inline void nv12_store_bytes(__m256i d0, __m256i d1, __m256i d2, __m256i d3,
                                                     std::uint8_t* out) {
  const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(d0, d1), _mm256_packus_epi32(d2, d3));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                      _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
}

// Two rows' lumas and their chroma row, 32 pixels at a time from the same loads; the pixels done,
// for the plain rows to finish.
[[gnu::target("avx2")]] std::size_t nv12_row_pair_avx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* ya,
                                                       std::uint8_t* yb, std::uint8_t* uv, std::size_t w) {
  std::size_t x = 0;
  for (; x + 32 <= w; x += 32) {
    const auto* pa = reinterpret_cast<const __m256i*>(a + 4 * x);
    const auto* pb = reinterpret_cast<const __m256i*>(b + 4 * x);
    __m256i ra[4], rb[4];
    for (int i = 0; i < 4; ++i) {
      ra[i] = _mm256_loadu_si256(pa + i);
      rb[i] = _mm256_loadu_si256(pb + i);
    }
    nv12_store_bytes(nv12_eight_lumas(ra[0]), nv12_eight_lumas(ra[1]), nv12_eight_lumas(ra[2]), nv12_eight_lumas(ra[3]),
                     ya + x);
    nv12_store_bytes(nv12_eight_lumas(rb[0]), nv12_eight_lumas(rb[1]), nv12_eight_lumas(rb[2]), nv12_eight_lumas(rb[3]),
                     yb + x);
    nv12_store_bytes(nv12_four_blocks(ra[0], rb[0]), nv12_four_blocks(ra[1], rb[1]), nv12_four_blocks(ra[2], rb[2]),
                     nv12_four_blocks(ra[3], rb[3]), uv + x);
  }
  return x;
}

const bool kNv12Wide = __builtin_cpu_supports("avx2");

}  // namespace

std::size_t payload_size(Size size, PixelFormat format) {
  const std::size_t w = size.width, h = size.height;
  return format == PixelFormat::bgra ? w * h * 4 : w * h + w * (h / 2);
}

void bgra_to_nv12_bt709(const std::uint8_t* src, std::uint32_t pitch, Size size, std::uint8_t* dst) {
  const std::uint32_t w = size.width, h = size.height;
  std::uint8_t* uv_plane = dst + static_cast<std::size_t>(w) * h;
  // Row pairs in one pass, so each source row is read from memory once (a frame is far larger
  // than the caches); a last odd row gets luma only.
  for (std::uint32_t row = 0; row < h; row += 2) {
    const std::uint8_t* a = src + static_cast<std::size_t>(row) * pitch;
    std::uint8_t* ya = dst + static_cast<std::size_t>(row) * w;
    if (row + 1 == h) {
      nv12_luma_scalar(a, ya, 0, w);
      break;
    }
    std::uint8_t* uv = uv_plane + static_cast<std::size_t>(row / 2) * w;
    const std::size_t done = kNv12Wide ? nv12_row_pair_avx2(a, a + pitch, ya, ya + w, uv, w) : 0;
    nv12_luma_scalar(a, ya, done, w);
    nv12_luma_scalar(a + pitch, ya + w, done, w);
    nv12_chroma_scalar(a, a + pitch, uv, done / 2, w / 2);
  }
}

void pack_rows(const std::uint8_t* src, std::uint32_t pitch, Size size, std::uint8_t* dst) {
  const std::size_t row_bytes = static_cast<std::size_t>(size.width) * 4;
  for (std::uint32_t row = 0; row < size.height; ++row) {
    std::memcpy(dst + row * row_bytes, src + static_cast<std::size_t>(row) * pitch, row_bytes);
  }
}

std::vector<std::uint8_t> mip_level(const Frame& frame, std::uint32_t factor) {
  std::vector<std::uint8_t> level;
  mip_level_into(frame, factor, level);
  return level;
}

void mip_level_into(const Frame& frame, std::uint32_t factor, std::vector<std::uint8_t>& level) {
  const Size out{frame.content.width / factor, frame.content.height / factor};
  level.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  libyuv::ARGBScale(frame.pixels.data(), static_cast<int>(frame.pitch), static_cast<int>(frame.content.width),
                    static_cast<int>(frame.content.height), level.data(), static_cast<int>(out.width * 4),
                    static_cast<int>(out.width), static_cast<int>(out.height), libyuv::kFilterBox);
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

Done Processor::convert_into(const Frame& frame, std::span<std::uint8_t> out) {
  if (frame.content != source_) return std::unexpected("кадр не того размера");
  if (out.size() != payload_size(target_, format_)) return std::unexpected("выход не того размера");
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
  if (format_ == PixelFormat::nv12) {
    bgra_to_nv12_bt709(rows, pitch, target_, out.data());
  } else {
    pack_rows(rows, pitch, target_, out.data());
  }
  return {};
}

std::expected<const std::vector<std::uint8_t>*, std::string> Processor::convert(const Frame& frame) {
  output_.resize(payload_size(target_, format_));
  if (auto done = convert_into(frame, output_); !done) return std::unexpected(done.error());
  return &output_;
}

}  // namespace quorin::capture
