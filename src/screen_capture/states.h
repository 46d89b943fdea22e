#pragma once
// Shared records of screen capture, screen sound and the thumbnail workshop.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/capture/clock.h"
#include "src/screen_capture/worker.h"

namespace quorin::screen_capture {

// One capture worker per kind sits behind a gate: a generation number that every start, stop,
// cancel and expiry moves, and the most recent cancelled request ids (at most 256), so that a late
// start of a cancelled request is refused.
struct CaptureRequestGate {
  static constexpr std::size_t cancelled_capacity = 256;
  std::mutex mutex;
  std::uint64_t generation = 0;
  std::optional<std::string> current;
  std::deque<std::string> cancelled;
  capture::clock::Instant last_seen{};
};

// The screen capture's slot: its gate and the running worker behind the slot lock. A start that
// failed while holding the lock leaves the slot poisoned.
struct ScreenSlot {
  CaptureRequestGate gate;
  std::mutex lock;
  bool poisoned = false;
  std::optional<CaptureWorker> worker;
};

struct КартинкаПоказа {
  std::shared_ptr<ScreenSlot> slot = std::make_shared<ScreenSlot>();
};

struct SoundSlot;
struct ЗвукПоказа {
  std::shared_ptr<SoundSlot> slot;
  ЗвукПоказа();
};

class Workshop;

// The thumbnail workshop's state: its gate, and behind the request lock (one picture request at a
// time) the running workshop, if any. A request that failed while holding the lock leaves it poisoned.
struct МастерскаяПревью {
  CaptureRequestGate gate;
  std::mutex lock;
  bool poisoned = false;
  std::shared_ptr<Workshop> workshop;
};

// The page queue of the screen stream: what the channel took, what the page says it parsed, what
// was held back, and how the last bridge stopped (stop reason 1: page silent, 2: sending failed);
// and the acknowledgements refused for claiming more than was sent, over the process's life.
struct PageQueue {
  std::atomic<std::uint32_t> sent{0};
  std::atomic<std::uint32_t> parsed{0};
  std::atomic<std::uint32_t> held_back{0};
  std::atomic<std::uint32_t> silent_ms{0};
  std::atomic<std::uint32_t> stop_reason{0};
  std::atomic<std::uint32_t> acks_above_sent{0};
};

struct ОчередьМоста {
  std::shared_ptr<PageQueue> queue = std::make_shared<PageQueue>();
};

// The page queue of the screen sound, reset at every worker start: messages sent, the highest
// count the page says it parsed, chunks dropped on a full queue, how long the page had been silent
// when the bridge gave up, and whether it did.
struct SoundQueue {
  std::atomic<std::uint32_t> sent{0};
  std::atomic<std::uint32_t> parsed{0};
  std::atomic<std::uint32_t> dropped{0};
  std::atomic<std::uint32_t> silence_ms{0};
  std::atomic<bool> dead{false};
};

struct ОчередьЗвука {
  std::shared_ptr<SoundQueue> queue = std::make_shared<SoundQueue>();
};

}  // namespace quorin::screen_capture
