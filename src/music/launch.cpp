#include "src/music/launch.h"

#include <pthread.h>

#include <thread>

#include "base/utf8.h"
#include "src/music/worker.h"

namespace quorin::music {

std::variant<std::shared_ptr<PreviewSession>, std::string> launch_preview(LaunchRequest request) {
  if (request.source_key.empty() || request.source_key.size() > 128) return std::string("no_source");
  if (!request.consent.explicit_consent) return std::string("no_consent");
  if (!request.consent.authenticated || request.consent.account_epoch == 0) return std::string("unauthenticated");
  if (request.consent.hidden) return std::string("hidden");
  if (request.position == 0) return std::string("no_source");
  auto session = std::make_shared<PreviewSession>(std::move(request.source_key), std::move(request.source_id),
                                                  request.active, request.backend, request.clock);
  session->snapshot_sink = std::move(request.snapshots);
  session->command_sink = std::move(request.results);
  bool expected = false;
  if (!request.busy->compare_exchange_strong(expected, true)) return std::string("busy");
  try {
    std::thread([session, busy = request.busy] {
      pthread_setname_np(pthread_self(), std::string(utf8::prefix(kWorkerThreadName, 15)).c_str());
      worker_thread_main(session, busy);
    }).detach();
  } catch (const std::system_error&) {
    request.busy->store(false);
    return std::string("worker_unavailable");
  }
  return session;
}

}  // namespace quorin::music
