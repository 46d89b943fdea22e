#pragma once
// Media sessions of the players on a D-Bus session bus, over MPRIS.
#include <memory>
#include <string>

#include "platform/media_sessions/session.h"

namespace quorin::media_sessions {

// The players on the user's session bus; none when there is no bus.
std::shared_ptr<Backend> session_bus_players();
// The players on the bus at `address` (a private bus of a test).
std::shared_ptr<Backend> bus_players(const std::string& address);

}  // namespace quorin::media_sessions
