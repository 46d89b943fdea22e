#include "src/screen_capture/gate.h"

#include <algorithm>

namespace quorin::screen_capture::capture_slot {

namespace {

void remember_current_cancelled(CaptureRequestGate& gate) {
  if (gate.current) push_cancelled(gate, *gate.current);
}

}  // namespace

void push_cancelled(CaptureRequestGate& gate, const std::string& id) {
  if (std::ranges::find(gate.cancelled, id) != gate.cancelled.end()) return;
  if (gate.cancelled.size() == CaptureRequestGate::cancelled_capacity) gate.cancelled.pop_front();
  gate.cancelled.push_back(id);
}

std::expected<std::uint64_t, std::string> begin_request(CaptureRequestGate& gate,
                                                        const std::optional<std::string>& id) {
  std::lock_guard lock(gate.mutex);
  if (id && std::ranges::find(gate.cancelled, *id) != gate.cancelled.end()) return std::unexpected(kStartCancelled);
  ++gate.generation;
  gate.current = id;
  gate.last_seen = capture::clock::now();
  return gate.generation;
}

std::pair<bool, std::uint64_t> stop_request(CaptureRequestGate& gate, const std::optional<std::string>& id) {
  std::lock_guard lock(gate.mutex);
  if (id) {
    push_cancelled(gate, *id);
    if (gate.current != id) return {false, gate.generation};
  }
  gate.current.reset();
  return {true, ++gate.generation};
}

std::uint64_t cancel_current(CaptureRequestGate& gate) {
  std::lock_guard lock(gate.mutex);
  ++gate.generation;
  remember_current_cancelled(gate);
  gate.current.reset();
  return gate.generation;
}

std::pair<bool, std::uint64_t> expire_request(CaptureRequestGate& gate, std::uint64_t generation,
                                              capture::clock::Duration max_age) {
  std::lock_guard lock(gate.mutex);
  if (generation != gate.generation || capture::clock::now() - gate.last_seen < max_age) return {false, generation};
  remember_current_cancelled(gate);
  gate.current.reset();
  return {true, ++gate.generation};
}

capture::clock::Duration silent_for(CaptureRequestGate& gate) {
  std::lock_guard lock(gate.mutex);
  return capture::clock::now() - gate.last_seen;
}

std::uint64_t current_generation(CaptureRequestGate& gate) {
  std::lock_guard lock(gate.mutex);
  return gate.generation;
}

bool refresh(CaptureRequestGate& gate, const std::optional<std::string>& id) {
  std::lock_guard lock(gate.mutex);
  if (id && gate.current != id) return false;
  gate.last_seen = capture::clock::now();
  return true;
}

}  // namespace quorin::screen_capture::capture_slot
