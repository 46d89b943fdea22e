#include "src/music/state.h"

#include "platform/media_sessions/mpris.h"

namespace quorin::music {

MusicNativeState::MusicNativeState() : MusicNativeState(media_sessions::session_bus_players(), machine_clock()) {}

MusicNativeState::MusicNativeState(std::shared_ptr<media_sessions::Backend> players, std::shared_ptr<Clock> time)
    : backend(std::move(players)), clock(std::move(time)), created(clock->now()) {}

MusicNativeState::~MusicNativeState() {
  std::shared_ptr<PreviewSession> worker;
  {
    std::lock_guard lock(mutex);
    if (fields.preview) worker = fields.preview->worker;
    stop_preview(fields, std::nullopt);
  }
  // The worker holds the players; it is let go before they are.
  if (worker) wait_finished(*worker, std::chrono::seconds(3));
}

void stop_preview(MusicNativeState::Fields& fields, std::optional<std::uint64_t> generation) {
  if (!fields.preview || (generation && *generation != fields.preview->generation)) return;
  fields.preview->active->store(false);
  fields.preview->stopped->signal();
  if (fields.preview->worker) stop_worker(*fields.preview->worker);
  fields.preview.reset();
}

void end_preview(MusicNativeState& state) {
  std::lock_guard lock(state.mutex);
  stop_preview(state.fields, std::nullopt);
}

}  // namespace quorin::music
