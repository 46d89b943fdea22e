#include "room/http_transport.h"

#include "base/installed_slot.h"

namespace quorin::room {
namespace {

InstalledSlot<HttpTransport> slot;

}  // namespace

void install_http_transport(std::shared_ptr<HttpTransport> transport) { slot.install_first(std::move(transport)); }

std::shared_ptr<HttpTransport> current_http_transport() { return slot.get(); }

}  // namespace quorin::room
