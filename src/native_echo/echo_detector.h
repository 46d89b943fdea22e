// Decides whether a captured stream holds a delayed, scaled copy of a reference stream, both
// decimated to about 4000 samples per second and aligned in time: a phase-transform cross-
// correlation over a sliding history, smoothed over analyses, with a noise-normalised peak score
// and a least-squares gain at the locked lag. It answers once and stays decided.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "src/native_echo/fft_plan.h"

namespace quorin::native_echo {

struct DetectorRecord {
  double z = 0.0;
  std::int64_t lag = 0;
  double left_z = 0.0;
  std::uint8_t passed = 2;  // 2: no record
};

class EchoDetector {
 public:
  EchoDetector(std::uint64_t n, double z_threshold, double level_db, bool hann);

  bool push(float r, float c);

  const DetectorRecord& result() const { return result_; }
  std::optional<std::int64_t> lock() const { return lock_; }
  double sum_rc() const { return sum_rc_; }
  double sum_rr() const { return sum_rr_; }
  std::uint64_t analyses() const { return analyses_; }
  std::uint64_t n() const { return n_; }

 private:
  void analyse();
  void accumulate_gain(std::int64_t lag, std::uint64_t from, std::uint64_t to);
  float reference_at(std::uint64_t position) const;
  float capture_at(std::uint64_t position) const;

  std::uint64_t n_;
  double z_threshold_, level_;
  std::vector<float> reference_, capture_;
  std::uint64_t pushed_ = 0, hop_;
  std::vector<double> window_;
  FftPlan plan_;
  std::vector<double> re_, im_;
  std::size_t lo_, hi_;
  std::vector<double> bank_re_[2], bank_im_[2];
  std::uint64_t analyses_ = 0;
  DetectorRecord banks_[2], result_;
  std::optional<std::int64_t> lock_;
  double sum_rc_ = 0, sum_rr_ = 0, sum_cc_ = 0, count_ = 0;
  bool decided_ = false;
};

}  // namespace quorin::native_echo
