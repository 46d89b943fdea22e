#include "src/screen_capture/shots.h"

#include <algorithm>

#include "src/screen_capture/commands.h"
#include "src/screen_capture/gate.h"
#include "src/screen_capture/slot.h"
#include "src/screen_capture/workshop.h"
#include "src/screen_capture/worker_slot.h"

namespace quorin::screen_capture::preview {

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift : {0, 8, 16, 24}) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Waiting for another request to finish is a wait on the capture clock's terms: its time may pass.
std::unique_lock<std::mutex> lock_state(МастерскаяПревью& state) { return worker_slot::lock_slot(state.lock); }

}  // namespace

std::vector<std::uint8_t> pack_thumbnails(const std::vector<Thumbnail>& shots) {
  std::vector<std::uint8_t> out;
  put_u32(out, static_cast<std::uint32_t>(shots.size()));
  for (const auto& shot : shots) {
    put_u32(out, static_cast<std::uint32_t>(shot.id.size()));
    out.insert(out.end(), shot.id.begin(), shot.id.end());
    put_u32(out, shot.width);
    put_u32(out, shot.height);
    put_u32(out, static_cast<std::uint32_t>(shot.pixels.size()));
    out.insert(out.end(), shot.pixels.begin(), shot.pixels.end());
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> request_preview(const std::shared_ptr<Platform>& platform,
                                                                      МастерскаяПревью& state,
                                                                      const std::vector<std::string>& ids,
                                                                      std::uint32_t max_side,
                                                                      std::uint64_t generation) {
  auto lock = lock_state(state);
  if (state.poisoned) return std::unexpected(kBusy);
  // A failure escaping the request leaves the state poisoned, as an interrupted holder would.
  struct Poison {
    МастерскаяПревью& state;
    bool done = false;
    ~Poison() { state.poisoned = state.poisoned || !done; }
  } poison{state};
  if (capture_slot::current_generation(state.gate) != generation) {
    poison.done = true;
    return std::unexpected(kPreviewCancelled);
  }
  if (!state.workshop || state.workshop->ended()) {
    state.workshop.reset();
    auto started = start_workshop(platform);
    if (!started) {
      poison.done = true;
      return std::unexpected(started.error());
    }
    state.workshop = std::move(*started);
  }
  auto shots = request_shots(*state.workshop, ids, std::clamp(max_side, kSmallestSide, kLargestSide));
  auto reply = pack_thumbnails(shots);
  return_shots(*state.workshop, std::move(shots));
  poison.done = true;
  if (capture_slot::current_generation(state.gate) != generation) {
    state.workshop.reset();
    return std::unexpected(kPreviewCancelled);
  }
  return reply;
}

std::expected<void, std::string> release(МастерскаяПревью& state, std::uint64_t generation) {
  auto lock = lock_state(state);
  if (state.poisoned) return std::unexpected(kSlotBusy);
  if (capture_slot::current_generation(state.gate) == generation) state.workshop.reset();
  return {};
}

}  // namespace quorin::screen_capture::preview
