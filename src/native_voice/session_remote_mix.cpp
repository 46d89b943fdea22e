// The others in the room as the session hears them: who is known, the subscriptions deafening and
// volume 0 call for, and the mix.
#include "src/native_voice/session_task.h"
#include "src/native_voice/subscriptions.h"

namespace quorin::native_voice {

namespace ev = records::voice_event;

bool SessionTask::refresh_known() {
  std::vector<std::string> identities;
  for (const auto& p : room_->remote_participants()) identities.push_back(p.identity);
  auto fresh = args_.handle->refresh_peers(identities, identity_);
  if (!fresh) {
    pending_failure_ = fresh.error();
    return false;
  }
  remote_.known = std::move(*fresh);
  return true;
}

void SessionTask::mix() {
  measure_mix(*room_, remote_.subscriptions, remote_.peer_volumes, remote_.screen_volumes, remote_.deafened,
              remote_.mix);
}

bool SessionTask::subscription_pass() {
  if (config_.auto_subscribe) return true;
  auto pass = subscribe_room(*room_, identity_, remote_.peer_volumes, remote_.screen_volumes, remote_.deafened);
  if (!pass) return leave_with(ev::Disconnected{pass.error()});
  return true;
}

}  // namespace quorin::native_voice
