#include "src/music/session.h"

#include <thread>

namespace quorin::music {

namespace {

constexpr std::uint64_t kMaxId = (std::uint64_t{1} << 53) - 1;

}  // namespace

bool is_current(const PreviewSession& session) {
  return session.alive.load() && session.token->load() && !session.stopped.load();
}

bool revision_current(const PreviewSession& session, std::uint64_t revision) {
  return is_current(session) && session.revision.load() == revision;
}

ControlAnswer queue_control(PreviewSession& session, std::uint64_t request_id, std::uint64_t expected_revision,
                            Action action, std::uint64_t position_ms) {
  if (!is_current(session)) return "cancelled";
  if (request_id < 1 || request_id > kMaxId || expected_revision < 1 || expected_revision > kMaxId)
    return "invalid_command";
  {
    std::lock_guard lock(session.track_mutex);
    if (!session.published || !session.published->track || session.published->revision != expected_revision)
      return "changed";
  }
  {
    std::lock_guard lock(session.command_mutex);
    if (session.command) return "busy";
    if (request_id <= session.last_accepted) return "stale_command";
    if (!revision_current(session, expected_revision)) return "changed";
    session.command = PendingCommand{action, position_ms, request_id, expected_revision, false};
    session.last_accepted = request_id;
  }
  session.changes.fetch_or(kCommand);
  session.wake->signal();
  return std::nullopt;
}

bool capture_active(const PreviewSession& session) { return is_current(session) && !session.finished.load(); }

void stop_worker(PreviewSession& session) {
  session.stopped.store(true);
  session.revision.fetch_add(1);
  session.wake->signal();
}

bool wait_finished(const PreviewSession& session, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!session.finished.load()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace quorin::music
