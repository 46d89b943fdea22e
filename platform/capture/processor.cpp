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

// The same sums eight pixels at a time: the pixels' bytes widened to 16 bits and multiplied
// pairwise (B·kB + G·kG, R·kR + A·0), the pairs added, so the output is the scalar rows' exactly.
// Lanes: pixels 0-3 | 4-7.
[[gnu::target("avx2")]] inline __m256i nv12_eight_lumas(__m256i px) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i coeffs = _mm256_setr_epi16(kYB, kYG, kYR, 0, kYB, kYG, kYR, 0, kYB, kYG, kYR, 0, kYB, kYG, kYR, 0);
  const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi8(px, zero), coeffs);  // pixels 0 1 | 4 5
  const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi8(px, zero), coeffs);  // pixels 2 3 | 6 7
  const __m256i sums = _mm256_hadd_epi32(lo, hi);
  return _mm256_add_epi32(_mm256_srli_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(128)), 8), _mm256_set1_epi32(16));
}

// Sixteen lumas from two loads of eight pixels, stored in order.
[[gnu::target("avx2")]] inline void nv12_store_lumas(__m256i first, __m256i second, std::uint8_t* out) {
  const __m256i words = _mm256_packus_epi32(nv12_eight_lumas(first), nv12_eight_lumas(second));  // 0-3 8-11 | 4-7 12-15
  const __m256i ordered = _mm256_permute4x64_epi64(words, _MM_SHUFFLE(3, 1, 2, 0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_packus_epi16(_mm256_castsi256_si128(ordered), _mm256_extracti128_si256(ordered, 1)));
}

// Four 2 × 2 blocks (eight pixels of each row): their channel sums in 16 bits rounded to their
// means, as B G R A words; lanes: blocks 0 1 | 2 3.
[[gnu::target("avx2")]] inline __m256i nv12_block_means(__m256i ra, __m256i rb) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_add_epi16(_mm256_unpacklo_epi8(ra, zero), _mm256_unpacklo_epi8(rb, zero));  // px 0 1 | 4 5
  const __m256i hi = _mm256_add_epi16(_mm256_unpackhi_epi8(ra, zero), _mm256_unpackhi_epi8(rb, zero));  // px 2 3 | 6 7
  // Each pixel pair's halves added: blocks 0 | 2 in lo's low words, 1 | 3 in hi's.
  const __m256i blocks_lo = _mm256_add_epi16(lo, _mm256_srli_si256(lo, 8));
  const __m256i blocks_hi = _mm256_add_epi16(hi, _mm256_srli_si256(hi, 8));
  const __m256i joined = _mm256_unpacklo_epi64(blocks_lo, blocks_hi);
  return _mm256_srli_epi16(_mm256_add_epi16(joined, _mm256_set1_epi16(2)), 2);
}

// One matrix row over eight blocks' means; lanes: blocks 0 1 4 5 | 2 3 6 7.
[[gnu::target("avx2")]] inline __m256i nv12_chroma_plane(__m256i m0, __m256i m1, __m256i row) {
  const __m256i half = _mm256_set1_epi32(128);
  const __m256i sums = _mm256_hadd_epi32(_mm256_madd_epi16(m0, row), _mm256_madd_epi16(m1, row));
  return _mm256_add_epi32(_mm256_srai_epi32(_mm256_add_epi32(sums, half), 8), half);
}

// Two rows' lumas and their chroma row, sixteen pixels at a time from the same loads; the
// pixels done, for the plain rows to finish.
[[gnu::target("avx2")]] std::size_t nv12_row_pair_avx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* ya,
                                                       std::uint8_t* yb, std::uint8_t* uv, std::size_t w) {
  const __m256i u_row = _mm256_setr_epi16(kUB, kUG, kUR, 0, kUB, kUG, kUR, 0, kUB, kUG, kUR, 0, kUB, kUG, kUR, 0);
  const __m256i v_row = _mm256_setr_epi16(kVB, kVG, kVR, 0, kVB, kVG, kVR, 0, kVB, kVG, kVR, 0, kVB, kVG, kVR, 0);
  std::size_t x = 0;
  for (; x + 16 <= w; x += 16) {
    const auto* pa = reinterpret_cast<const __m256i*>(a + 4 * x);
    const auto* pb = reinterpret_cast<const __m256i*>(b + 4 * x);
    const __m256i a0 = _mm256_loadu_si256(pa), a1 = _mm256_loadu_si256(pa + 1);
    const __m256i b0 = _mm256_loadu_si256(pb), b1 = _mm256_loadu_si256(pb + 1);
    nv12_store_lumas(a0, a1, ya + x);
    nv12_store_lumas(b0, b1, yb + x);
    const __m256i m0 = nv12_block_means(a0, b0), m1 = nv12_block_means(a1, b1);
    // Each block's U and V as one 32-bit word (both within 16..240), in block order, then bytes.
    const __m256i both =
        _mm256_or_si256(nv12_chroma_plane(m0, m1, u_row), _mm256_slli_epi32(nv12_chroma_plane(m0, m1, v_row), 16));
    const __m256i ordered = _mm256_permutevar8x32_epi32(both, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(ordered, ordered), _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(uv + x), _mm256_castsi256_si128(bytes));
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
