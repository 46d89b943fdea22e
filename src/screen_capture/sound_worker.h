#pragma once
// The screen-sound capture as its slot keeps it: the flags and counters it shares with its
// thread, and what stopping it means (the stop flag, then a join within a limit; a thread that
// does not end in time is left alone, marked as hung).
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "src/screen_capture/states.h"

namespace quorin::screen_capture {

inline constexpr char kSoundThreadName[] = "quoval-audio-loopback";

// Read by `screen_audio_stats` as "отУстройства", "подмешаноТишины" and "пустыхОтУстройства".
struct LoopbackCounters {
  std::atomic<std::uint64_t> packets{0};
  std::atomic<std::uint64_t> silence_inserted{0};
  std::atomic<std::uint64_t> silent_packets{0};
};

struct LoopbackWorker {
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<LoopbackCounters> counters = std::make_shared<LoopbackCounters>();
  std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);  // the thread's last act
  std::thread thread;
  bool hung = false;

  LoopbackWorker() = default;
  LoopbackWorker(LoopbackWorker&&) noexcept = default;
  LoopbackWorker& operator=(LoopbackWorker&&) noexcept;
  // Dropping the worker stops it.
  ~LoopbackWorker();
};

// True when the thread ended within the limit.
bool stop_sound_worker(LoopbackWorker& worker);

// The screen-sound slot: its gate and the running worker behind the slot lock.
struct SoundSlot {
  CaptureRequestGate gate;
  std::mutex lock;
  bool poisoned = false;
  std::optional<LoopbackWorker> worker;
};

namespace sound_slot {

using StartWorker = std::function<std::expected<LoopbackWorker, std::string>()>;

// Holds the slot lock across the whole start; the generation is checked before the old worker
// is stopped, after it, and after the new one started.
std::expected<void, std::string> claim(SoundSlot& slot, std::uint64_t generation, const StartWorker& start);
std::expected<void, std::string> release(SoundSlot& slot, std::uint64_t generation);

}  // namespace sound_slot
}  // namespace quorin::screen_capture
