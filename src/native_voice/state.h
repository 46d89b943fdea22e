#pragma once
// The native voice session as the commands see it.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace quorin::голос_натив {

struct ГолосНатив {
  enum class Slot { idle, raising, running };
  std::mutex session_mutex;
  Slot slot = Slot::idle;
  std::uint64_t session = 0;
  std::atomic<std::uint64_t> raise_counter{0};
  std::atomic<std::uint64_t> stop_counter{0};
};

}  // namespace quorin::голос_натив
