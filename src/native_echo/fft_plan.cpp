#include "src/native_echo/fft_plan.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace quorin::native_echo {

FftPlan::FftPlan(std::size_t size) : size_(size), reversed_(size), cos_(size / 2), sin_(size / 2) {
  std::size_t bits = 0;
  while ((std::size_t{1} << bits) < size) ++bits;
  for (std::size_t i = 0; i < size; ++i) {
    std::size_t r = 0;
    for (std::size_t b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    reversed_[i] = static_cast<std::uint32_t>(r);
  }
  for (std::size_t k = 0; k < size / 2; ++k) {
    cos_[k] = std::cos(2.0 * std::numbers::pi * double(k) / double(size));
    sin_[k] = std::sin(2.0 * std::numbers::pi * double(k) / double(size));
  }
}

void FftPlan::transform(std::span<double> re, std::span<double> im, bool inverse) const {
  for (std::size_t i = 0; i < size_; ++i) {
    const std::size_t j = reversed_[i];
    if (j > i) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  const double sign = inverse ? 1.0 : -1.0;
  for (std::size_t length = 2; length <= size_; length *= 2) {
    const std::size_t half = length / 2, step = size_ / length;
    for (std::size_t start = 0; start < size_; start += length) {
      for (std::size_t k = 0; k < half; ++k) {
        const double wr = cos_[k * step], wi = sign * sin_[k * step];
        const std::size_t a = start + k, b = a + half;
        const double tr = re[b] * wr - im[b] * wi, ti = re[b] * wi + im[b] * wr;
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
    }
  }
}

}  // namespace quorin::native_echo
