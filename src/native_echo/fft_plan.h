// An iterative radix-2 complex transform on separate real and imaginary arrays, unscaled both ways.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorin::native_echo {

class FftPlan {
 public:
  explicit FftPlan(std::size_t size);  // a power of two
  void transform(std::span<double> real, std::span<double> imaginary, bool inverse) const;
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  std::vector<std::uint32_t> reversed_;
  std::vector<double> cos_, sin_;  // of 2πk / size for k < size / 2
};

}  // namespace quorin::native_echo
