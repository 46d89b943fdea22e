#pragma once
// Runs the room client's coroutines on a thread of their own and waits for their results.
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "room/room.h"
#include "rtc_binding/peer_connection_factory.h"

namespace room_test {

using namespace std::chrono_literals;

class Runner {
 public:
  explicit Runner(quorin::rtc_binding::PeerConnectionFactory peers =
                      quorin::rtc_binding::peer_connection_factory::create_peer_connection_factory(false, false))
      : factory(std::move(peers)), work_(io_.get_executor()), thread_([this] { io_.run(); }) {}
  ~Runner() {
    work_.reset();
    io_.stop();
    thread_.join();
  }

  template <class T>
  T run(boost::asio::awaitable<T> work, std::chrono::seconds limit = 30s) {
    auto result = boost::asio::co_spawn(io_, std::move(work), boost::asio::use_future);
    if (result.wait_for(limit) != std::future_status::ready) throw std::runtime_error("the coroutine did not end");
    return result.get();
  }

  std::expected<std::shared_ptr<quorin::room::Room>, std::string> connect(const std::string& url,
                                                                          const std::string& token,
                                                                          quorin::room::RoomOptions options = {}) {
    return run(quorin::room::Room::connect(url, token, options, factory));
  }

  std::shared_ptr<quorin::room::Room> join(const std::string& url, const std::string& token,
                                           quorin::room::RoomOptions options = {}) {
    auto room = connect(url, token, options);
    if (!room) throw std::runtime_error("join failed: " + room.error());
    return *room;
  }

  quorin::rtc_binding::PeerConnectionFactory factory;

 private:
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::thread thread_;
};

// Whether `holds` comes true within `limit`, asked every 50 ms.
inline bool eventually(const std::function<bool()>& holds, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (holds()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return holds();
}

// The next event of the kind asked, skipping others; none when the stream ends or time runs out.
template <class Kind>
std::optional<Kind> next_of(quorin::room::Room& room, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (auto event = room.events().try_next()) {
      if (auto* wanted = std::get_if<Kind>(&*event)) return std::move(*wanted);
      continue;
    }
    if (room.events().ended()) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

}  // namespace room_test
