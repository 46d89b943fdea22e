#pragma once
// The worker that follows one player for a started preview, on the thread "quorin-music-preview".
#include <atomic>
#include <memory>

#include "src/music/session.h"

namespace quorin::music {

enum class BridgeEnd { quiet, failure };

// Follows the session's player until the preview stops or the player goes.
BridgeEnd run_session_bridge(const std::shared_ptr<PreviewSession>& session);

// The thread's body: the loop, "error" when it failed, then the session marked finished and the
// worker slot `busy` let go.
void worker_thread_main(std::shared_ptr<PreviewSession> session, std::shared_ptr<std::atomic<bool>> busy);

}  // namespace quorin::music
