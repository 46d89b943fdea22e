// The audio path as the echo reference sees it, scripted: statistics a test sets, tap queues it
// fills, and a record of the selections handed over.
#pragma once

#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "src/native_echo/echo_reference.h"

namespace quorin_test {

struct ScriptedAudioPath : quorin::native_echo::AudioPathAccess {
  struct Shared {
    quorin::rtc_binding::AudioPathStats stats;
    std::deque<std::pair<quorin::rtc_binding::TapFrame, std::vector<float>>> taps[2];
    std::vector<std::tuple<bool, bool, std::uint32_t>> selections;
    bool accept = true;
  };
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();

  ScriptedAudioPath() { shared->stats.aec_delay_ms = std::numeric_limits<std::int32_t>::min(); }
  quorin::rtc_binding::AudioPathStats stats() override { return shared->stats; }
  quorin::rtc_binding::TapFrame pop_tap(bool render, std::span<float> buffer) override {
    auto& queue = shared->taps[render];
    if (queue.empty()) return {};
    auto [frame, samples] = std::move(queue.front());
    queue.pop_front();
    std::copy(samples.begin(), samples.end(), buffer.begin());
    return frame;
  }
  bool set_active(bool substitute, bool taps, std::uint32_t delay, quorin::rtc_binding::ProbeToken) override {
    if (!shared->accept) return false;
    shared->selections.emplace_back(substitute, taps, delay);
    return true;
  }
};

// 10 ms frames of a noise reference (render) and of a capture that repeats it later and quieter.
struct EchoRoom {
  std::shared_ptr<ScriptedAudioPath::Shared> path;
  std::uint32_t render_rate = 48000, capture_rate = 48000;
  double delay_ms = 40.0, gain = 0.1;
  std::int64_t now_ns = 1'000'000'000;
  std::mt19937 random{9};
  std::normal_distribution<float> noise{0.0f, 0.1f};
  std::deque<float> played = std::deque<float>(9600, 0.0f);

  void frames(int count) {
    for (int f = 0; f < count; ++f) {
      const std::uint32_t n = render_rate / 100;
      std::vector<float> render(n), capture(capture_rate / 100);
      for (auto& s : render) {
        s = noise(random);
        played.push_back(s);
        played.pop_front();
      }
      const auto back = static_cast<std::size_t>(delay_ms * render_rate / 1000.0);
      for (std::size_t i = 0; i < capture.size(); ++i) {
        const std::size_t at = played.size() - n + i * n / capture.size() - back;
        capture[i] = static_cast<float>(gain * played[at]);
      }
      path->taps[1].push_back({{n, static_cast<std::int32_t>(render_rate), 0, now_ns}, render});
      path->taps[0].push_back(
          {{static_cast<std::uint32_t>(capture.size()), static_cast<std::int32_t>(capture_rate), 0, now_ns}, capture});
      now_ns += 10'000'000;
    }
  }
};

}  // namespace quorin_test
