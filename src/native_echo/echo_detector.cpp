#include "src/native_echo/echo_detector.h"

#include <cmath>
#include <numbers>

namespace quorin::native_echo {

EchoDetector::EchoDetector(std::uint64_t n, double z_threshold, double level_db, bool hann)
    : n_(n),
      z_threshold_(z_threshold),
      level_(std::pow(10.0, level_db / 20.0)),
      reference_(3 * n),
      capture_(3 * n),
      hop_(n - 1),
      plan_(4 * n),
      re_(4 * n),
      im_(4 * n),
      lo_(std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(double(n) * 800.0 / 4000.0)))),
      hi_(std::min<std::size_t>(static_cast<std::size_t>(std::floor(double(n) * 7200.0 / 4000.0)), 2 * n - 1)) {
  if (hann) {
    window_.resize(n);
    for (std::uint64_t j = 0; j < n; ++j)
      window_[j] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (double(j) + 0.5) / double(n));
  }
  for (int b = 0; b < 2; ++b) {
    bank_re_[b].assign(hi_ - lo_ + 1, 0.0);
    bank_im_[b].assign(hi_ - lo_ + 1, 0.0);
  }
}

float EchoDetector::reference_at(std::uint64_t position) const {
  return reference_[(pushed_ - 3 * n_ + position) % (3 * n_)];
}
float EchoDetector::capture_at(std::uint64_t position) const {
  return capture_[(pushed_ - 3 * n_ + position) % (3 * n_)];
}

bool EchoDetector::push(float r, float c) {
  if (decided_) return true;
  reference_[pushed_ % (3 * n_)] = r;
  capture_[pushed_ % (3 * n_)] = c;
  ++pushed_;
  if (pushed_ < 3 * n_) return false;
  if (++hop_ < n_) return false;
  hop_ = 0;
  analyse();
  if (lock_ && sum_rr_ > 0 && count_ > 0) {
    const double g = sum_rc_ / sum_rr_;
    const double residual = std::max(sum_cc_ - sum_rc_ * g, 0.0);
    const double se = std::sqrt(8.0 * residual / (count_ * sum_rr_));
    decided_ = std::abs(g) - 2.0 * se >= level_;
  }
  return decided_;
}

void EchoDetector::analyse() {
  const std::uint64_t window = 3 * n_, size = 4 * n_;
  const std::uint64_t blocks = window / 40;
  std::uint64_t active = 0;
  for (std::uint64_t b = 0; b < blocks; ++b) {
    double sum = 0;
    for (std::uint64_t i = 0; i < 40; ++i) sum += double(reference_at(b * 40 + i)) * reference_at(b * 40 + i);
    if (sum / 40.0 > 1e-5) ++active;
  }
  double capture_power = 0;
  for (std::uint64_t i = n_; i < 2 * n_; ++i) capture_power += double(capture_at(i)) * capture_at(i);
  capture_power /= double(n_);
  DetectorRecord record;
  if (double(active) >= 0.25 * double(blocks) && capture_power >= 1e-9) {
    std::fill(re_.begin(), re_.end(), 0.0);
    std::fill(im_.begin(), im_.end(), 0.0);
    for (std::uint64_t i = 0; i < window; ++i) re_[i] = reference_at(i);
    for (std::uint64_t j = 0; j < n_; ++j) im_[n_ + j] = (window_.empty() ? 1.0 : window_[j]) * capture_at(n_ + j);
    plan_.transform(re_, im_, false);
    const std::size_t bank = analyses_ % 2;
    for (std::size_t k = lo_; k <= hi_; ++k) {
      const std::size_t m = size - k;
      const double rr = (re_[k] + re_[m]) / 2, ri = (im_[k] - im_[m]) / 2;
      const double cr = (im_[k] + im_[m]) / 2, ci = -(re_[k] - re_[m]) / 2;
      const double xr = rr * cr + ri * ci, xi = rr * ci - ri * cr;  // conj(R) × C
      const double magnitude = std::hypot(xr, xi);
      const double pr = magnitude > 1e-20 ? xr / magnitude : 0.0, pi = magnitude > 1e-20 ? xi / magnitude : 0.0;
      bank_re_[bank][k - lo_] = pr + 0.8 * bank_re_[bank][k - lo_];
      bank_im_[bank][k - lo_] = pi + 0.8 * bank_im_[bank][k - lo_];
    }
    ++analyses_;
    std::fill(re_.begin(), re_.end(), 0.0);
    std::fill(im_.begin(), im_.end(), 0.0);
    for (std::size_t k = lo_; k <= hi_; ++k) {
      re_[k] = re_[size - k] = bank_re_[bank][k - lo_];
      im_[k] = bank_im_[bank][k - lo_];
      im_[size - k] = -bank_im_[bank][k - lo_];
    }
    plan_.transform(re_, im_, true);
    const auto n = static_cast<std::int64_t>(n_);
    auto cc = [&](std::int64_t tau) { return re_[static_cast<std::size_t>((tau + 4 * n) % (4 * n))]; };
    std::int64_t main_lag = -160, left_lag = -n;
    for (std::int64_t tau = -n; tau <= n; ++tau) {
      const double v = std::abs(cc(tau));
      if (tau >= -160 && v > std::abs(cc(main_lag))) main_lag = tau;
      if (tau <= -161 && v > std::abs(cc(left_lag))) left_lag = tau;
    }
    double noise = 0;
    std::uint64_t counted = 0;
    for (std::int64_t tau = -n; tau <= n; ++tau) {
      if (std::abs(tau - main_lag) <= 40 || std::abs(tau - left_lag) <= 40) continue;
      noise += cc(tau) * cc(tau);
      ++counted;
    }
    const double mean = counted ? noise / double(counted) : 0.0;
    record.lag = main_lag;
    if (mean > 0) {
      const double rms = std::sqrt(mean);
      record.z = std::abs(cc(main_lag)) / rms;
      record.left_z = std::abs(cc(left_lag)) / rms;
    }
    record.passed = record.z >= z_threshold_ ? 1 : 0;
    banks_[bank] = record;
    if (lock_) {
      sum_rc_ *= 0.95, sum_rr_ *= 0.95, sum_cc_ *= 0.95, count_ *= 0.95;
      accumulate_gain(*lock_, 2 * n_, 3 * n_);
    }
  }
  result_ = record;
  if (banks_[0].passed == 1 && banks_[1].passed == 1 && std::abs(banks_[0].lag - banks_[1].lag) <= 20) {
    const std::int64_t candidate = result_.passed != 2 ? result_.lag : banks_[1].lag;
    if (!lock_ || std::abs(candidate - *lock_) >= 21) {
      lock_ = candidate;
      sum_rc_ = sum_rr_ = sum_cc_ = count_ = 0;
      accumulate_gain(candidate, 0, 3 * n_);
    }
  }
}

void EchoDetector::accumulate_gain(std::int64_t lag, std::uint64_t from, std::uint64_t to) {
  const auto window = static_cast<std::int64_t>(3 * n_);
  const std::int64_t begin = std::max<std::int64_t>(static_cast<std::int64_t>(from), lag);
  const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(to), window + lag);
  for (std::int64_t t = std::max<std::int64_t>(begin, 0); t < end; ++t) {
    if (t - lag < 0 || t - lag >= window || t >= window) continue;
    const double c = capture_at(static_cast<std::uint64_t>(t)), r = reference_at(static_cast<std::uint64_t>(t - lag));
    sum_rc_ += r * c;
    sum_rr_ += r * r;
    sum_cc_ += c * c;
    count_ += 1;
  }
}

}  // namespace quorin::native_echo
