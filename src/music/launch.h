#pragma once
// Starting a preview's worker for one listed player.
#include <atomic>
#include <memory>
#include <string>
#include <variant>

#include "src/music/session.h"
#include "src/music/sources.h"

namespace quorin::music {

inline constexpr std::string_view kWorkerThreadName = "quorin-music-preview";

struct LaunchRequest {
  Consent consent;
  std::size_t position = 0;  // of the source in the preview's list, from 1; 0 when not listed
  std::string source_key;
  std::u16string source_id;
  std::shared_ptr<std::atomic<bool>> active;
  std::shared_ptr<std::atomic<bool>> busy;  // the program's one worker slot
  std::shared_ptr<media_sessions::Backend> backend;
  std::shared_ptr<Clock> clock;
  PreviewSession::SnapshotSink snapshots;
  PreviewSession::CommandSink results;
};

// The running session, or "no_source", "no_consent", "unauthenticated", "hidden", "busy" or
// "worker_unavailable".
std::variant<std::shared_ptr<PreviewSession>, std::string> launch_preview(LaunchRequest request);

}  // namespace quorin::music
