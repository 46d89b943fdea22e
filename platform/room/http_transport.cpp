#include "platform/room/http_transport.h"

#include <mutex>

namespace quorin::room {
namespace {

std::mutex slot_lock;
std::shared_ptr<HttpTransport> slot;

}  // namespace

void install_http_transport(std::shared_ptr<HttpTransport> transport) {
  std::lock_guard lock(slot_lock);
  if (!slot) slot = std::move(transport);
}

std::shared_ptr<HttpTransport> current_http_transport() {
  std::lock_guard lock(slot_lock);
  return slot;
}

}  // namespace quorin::room
