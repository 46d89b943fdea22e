#pragma once
// How the room's host name becomes addresses: started and answered apart, so that the join
// deadline and the room's close never wait for a slow resolver.
#include <functional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace quorin::room {

using Endpoints = std::vector<boost::asio::ip::tcp::endpoint>;

// Starts looking up `host` and `port` and returns at once; `found` is called once, from any thread,
// with the addresses (none when the host is unknown). An answer nobody waits for any more is dropped.
using NameLookup = std::function<void(boost::asio::any_io_executor executor, std::string host, std::string port,
                                      std::function<void(Endpoints)> found)>;

// The system's resolver, run on `executor`'s context.
void look_up_by_system(boost::asio::any_io_executor executor, std::string host, std::string port,
                       std::function<void(Endpoints)> found);

}  // namespace quorin::room
