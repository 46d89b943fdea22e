#include "src/native_echo/echo_measurement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <spdlog/fmt/fmt.h>

namespace quorin::native_echo {
namespace {

constexpr std::size_t kKeep = 8192;
constexpr std::int64_t kGapNs = 60'000'000;

// Positions are compared in a wider type: a base plus a shift may pass either end of 64 bits.
__extension__ typedef __int128 Wide;

// samples × 10^9 / rate without overflowing on the way.
std::int64_t offset_ns(std::uint64_t samples, std::uint32_t rate) {
  return static_cast<std::int64_t>(samples / rate * 1'000'000'000 + samples % rate * 1'000'000'000 / rate);
}

}  // namespace

void TapStream::reset(std::uint32_t new_rate) {
  samples.clear();
  origins.clear();
  total = frames = 0;
  fill = 0;
  sum = 0.0f;
  base = 0;
  rate = new_rate;
  block = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(new_rate / 4000.0)));
}

std::int64_t TapStream::min_origin() const { return *std::min_element(origins.begin(), origins.end()); }

void TapStream::feed(std::span<const float> frame, std::int32_t frame_rate, std::int64_t timestamp_ns) {
  const auto r = static_cast<std::uint32_t>(std::max(frame_rate, 1));
  if (r == rate && !origins.empty() && timestamp_ns - (min_origin() + offset_ns(total, rate)) > kGapNs) reset(r);
  if (r != rate) reset(r);
  origins.push_back(timestamp_ns - offset_ns(total, rate));
  if (origins.size() > 200) origins.pop_front();
  ++frames;
  for (float s : frame) {
    sum += s;
    if (++fill == block) {
      samples.push_back(sum / static_cast<float>(block));
      fill = 0;
      sum = 0.0f;
    }
  }
  total += frame.size();
}

void TapStream::trim() {
  while (samples.size() > kKeep) {
    samples.pop_front();
    ++base;
  }
}

void EchoMeasurement::drop() {
  detectors_.reset();
  capture.reset(0);
  render.reset(0);
}

std::optional<EchoFinding> EchoMeasurement::measure(Role role, const PopTap& pop) {
  if (!detectors_ || detectors_->role != role) {
    drop();
    detectors_ = std::make_unique<Detectors>(role);
  }
  bool any = false;
  for (bool is_render : {false, true}) {
    TapStream& stream = is_render ? render : capture;
    for (;;) {
      const auto frame = pop(is_render, scratch_);
      if (frame.samples == 0) break;
      any = true;
      const auto n = std::min<std::size_t>(frame.samples, scratch_.size());
      stream.feed(std::span<const float>(scratch_.data(), n), frame.sample_rate_hz, frame.timestamp_ns);
      ++(is_render ? render_frames : capture_frames);
    }
  }
  if (!any) return std::nullopt;
  const bool ready = capture.rate != 0 && render.rate != 0 &&
                     std::uint64_t{capture.rate} * render.block == std::uint64_t{render.rate} * capture.block &&
                     capture.frames >= 50 && render.frames >= 50;
  if (!ready || capture.origins.empty() || render.origins.empty()) {
    capture.trim();
    render.trim();
    return std::nullopt;
  }
  const double step = double(capture.block) * 1e9 / double(capture.rate);
  const double raw = std::round(double(capture.min_origin() - render.min_origin()) / step);
  const std::int64_t shift = std::isnan(raw)  ? 0
                             : raw >= 9.2e18  ? std::numeric_limits<std::int64_t>::max()
                             : raw <= -9.2e18 ? std::numeric_limits<std::int64_t>::min()
                                              : static_cast<std::int64_t>(raw);
  Detectors& d = *detectors_;
  bool decided_now = false;
  while (!capture.samples.empty()) {
    const auto target = static_cast<Wide>(capture.base) + shift;
    const auto render_base = static_cast<Wide>(render.base);
    if (target >= render_base + static_cast<Wide>(render.samples.size())) break;
    if (target < render_base - 1) {
      capture.samples.pop_front();
      ++capture.base;
      continue;
    }
    const auto offset = static_cast<std::size_t>(std::max<Wide>(target - render_base, 0));
    const float r = render.samples[offset];
    const float c = capture.samples.front();
    if (target > render_base) {
      const auto drop_count = std::min(offset, render.samples.size());
      render.samples.erase(render.samples.begin(), render.samples.begin() + static_cast<std::ptrdiff_t>(drop_count));
      render.base = static_cast<std::uint64_t>(target);
    }
    capture.samples.pop_front();
    ++capture.base;
    ++pairs_fed;
    if (d.decided_by == 0) {
      if (d.b.push(r, c)) {
        d.decided_by = 2;
        decided_now = true;
      } else if (d.a.push(r, c)) {
        d.decided_by = 1;
        decided_now = true;
      }
    }
  }
  capture.trim();
  render.trim();
  if (!decided_now) return std::nullopt;

  const EchoDetector& winner = d.decided_by == 2 ? d.b : d.a;
  EchoFinding finding;
  finding.fast = d.decided_by == 2;
  if (winner.lock() && winner.sum_rr() > 0) {
    const double g = 20.0 * std::log10(std::max(std::abs(winner.sum_rc() / winner.sum_rr()), 1e-9));
    if (std::isfinite(g)) finding.gain_db = g;
  }
  const auto record = winner.result();
  drop();
  if (record.passed == 2 || !std::isfinite(record.z)) return finding;
  finding.empty = false;
  finding.lag_ms = double(record.lag) * 1000.0 / 4000.0;
  finding.z = record.z;
  finding.left_z = record.left_z;
  return finding;
}

std::string echo_label(std::optional<double> gain_db) {
  return gain_db ? fmt::format(", эхо {:.1f} дБ", *gain_db) : std::string();
}

}  // namespace quorin::native_echo
