#pragma once
// The music preview's shared state: at most one preview at a time, its sources and its worker, the
// listing's limit, and the players and the clock the preview works with.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/media_sessions/session.h"
#include "src/music/clock.h"
#include "src/music/rate_limiter.h"
#include "src/music/session.h"
#include "src/music/sources.h"

namespace quorin::music {

struct Preview {
  std::uint64_t generation = 0;
  Consent consent;
  std::vector<KnownSource> sources;
  std::optional<std::string> chosen_key;
  std::shared_ptr<std::atomic<bool>> active = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<PreviewSession> worker;
  // Woken when the preview stops, so a listing waiting for the players gives up at once.
  std::shared_ptr<Wake> stopped = std::make_shared<Wake>();
};

struct MusicNativeState {
  // The players on the user's session bus, the machine's clocks.
  MusicNativeState();
  MusicNativeState(std::shared_ptr<media_sessions::Backend> players, std::shared_ptr<Clock> time);
  ~MusicNativeState();

  struct Fields {
    std::uint64_t generation = 0;  // the last generation handed out
    std::optional<Preview> preview;
    RateLimiter limiter;
  };
  std::mutex mutex;
  Fields fields;

  const std::shared_ptr<media_sessions::Backend> backend;
  const std::shared_ptr<Clock> clock;
  const Instant created;
  // One listing and one worker in the whole program.
  const std::shared_ptr<std::atomic<bool>> listing = std::make_shared<std::atomic<bool>>(false);
  const std::shared_ptr<std::atomic<bool>> worker_busy = std::make_shared<std::atomic<bool>>(false);
};

// Takes the preview out (only the one of `generation` when given), clears its active flag and tells
// its worker to end. The caller holds the state's lock.
void stop_preview(MusicNativeState::Fields& fields, std::optional<std::uint64_t> generation);

// Takes the current preview out whatever its generation.
void end_preview(MusicNativeState& state);

}  // namespace quorin::music
