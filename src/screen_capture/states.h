#pragma once
// Shared records of screen capture, screen sound and the thumbnail workshop.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace quorin::screen_capture {

// One capture worker per kind sits behind a gate: a generation number and the most recent
// cancelled request ids (at most 256), so that a late start of a cancelled request is refused.
struct CaptureRequestGate {
  static constexpr std::size_t cancelled_capacity = 256;
  std::mutex mutex;
  std::uint64_t generation = 0;
  std::optional<std::uint64_t> current;
  std::deque<std::uint64_t> cancelled;
};

// Makes every start issued before now stale: the generation moves on and the current request
// joins the cancelled ring (once; a full ring drops its oldest id). Returns the new generation.
inline std::uint64_t invalidate(CaptureRequestGate& gate) {
  std::lock_guard lock(gate.mutex);
  ++gate.generation;
  if (gate.current) {
    if (std::find(gate.cancelled.begin(), gate.cancelled.end(), *gate.current) == gate.cancelled.end()) {
      if (gate.cancelled.size() == CaptureRequestGate::cancelled_capacity) gate.cancelled.pop_front();
      gate.cancelled.push_back(*gate.current);
    }
    gate.current.reset();
  }
  return gate.generation;
}

struct КартинкаПоказа {
  std::atomic<bool> running{false};
  CaptureRequestGate gate;
};

struct ЗвукПоказа {
  std::atomic<bool> running{false};
  CaptureRequestGate gate;
};

struct ОчередьМоста {
  std::atomic<std::uint64_t> frames{0};
  std::atomic<std::uint64_t> dropped{0};
};

struct ОчередьЗвука {
  std::atomic<std::uint64_t> frames{0};
  std::atomic<std::uint64_t> dropped{0};
  std::atomic<bool> open{false};
};

struct МастерскаяПревью {
  std::atomic<bool> running{false};
  CaptureRequestGate gate;
};

}  // namespace quorin::screen_capture
