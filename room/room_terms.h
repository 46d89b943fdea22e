#pragma once
// What the room's files share: how they wait on a timer, the reason a session ends with when the
// room breaks the protocol, and how many participants it follows.
#include <cstddef>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/error_code.hpp>

namespace quorin::room::room_terms {

// Far more than a voice room holds; a room that names more is not followed.
inline constexpr std::size_t max_remote_participants = 2000;
inline constexpr char protocol_fault[] = "UnknownReason";

inline auto ec_token(boost::system::error_code& ec) {
  return boost::asio::redirect_error(boost::asio::use_awaitable, ec);
}

}  // namespace quorin::room::room_terms
