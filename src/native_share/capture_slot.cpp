#include "src/native_share/share.h"
#include "src/screen_capture/gate.h"

namespace quorin::native_share {

namespace gate = screen_capture::capture_slot;

std::expected<void, std::string> claim_capture(ПоказНатив& state, std::uint64_t generation,
                                               std::shared_ptr<std::atomic<bool>> stop) {
  std::lock_guard lock(state.capture->lock);
  if (state.capture->poisoned) return std::unexpected("захват занят");
  if (gate::current_generation(state.capture->gate) != generation) return std::unexpected("запуск захвата отменён");
  if (state.capture->held_stop) state.capture->held_stop->store(true);
  state.capture->held_stop = std::move(stop);
  return {};
}

std::expected<void, std::string> release_capture(ПоказНатив& state, std::uint64_t generation) {
  std::lock_guard lock(state.capture->lock);
  if (state.capture->poisoned) return std::unexpected("захват занят");
  if (gate::current_generation(state.capture->gate) != generation) return {};
  if (state.capture->held_stop) state.capture->held_stop->store(true);
  state.capture->held_stop.reset();
  return {};
}

std::pair<bool, std::uint64_t> cancel_if_current(screen_capture::CaptureRequestGate& g, std::uint64_t generation) {
  std::lock_guard lock(g.mutex);
  if (g.generation != generation) return {false, generation};
  if (g.current) gate::push_cancelled(g, *g.current);
  g.current.reset();
  return {true, ++g.generation};
}

}  // namespace quorin::native_share
