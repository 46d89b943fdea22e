#pragma once
// A connected media room: the signal link, the room's state and its event stream.
#include <chrono>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "livekit.pb.h"
#include "platform/room/event_stream.h"
#include "platform/room/room_events.h"
#include "platform/room/room_state.h"
#include "platform/room/signal_link.h"

namespace quorin::room {

class Room : public std::enable_shared_from_this<Room> {
 public:
  // Joins within `options.join_timeout`; the error text never holds the token.
  static boost::asio::awaitable<std::expected<std::shared_ptr<Room>, std::string>> connect(std::string url,
                                                                                           std::string token,
                                                                                           RoomOptions options);

  EventStream<RoomEvent>& events() { return events_; }

  std::string name() const;
  ConnectionState connection_state() const;
  Participant local_participant() const;
  std::vector<Participant> remote_participants() const;

  // Tells the room we leave, closes the link and ends the event stream, within 3 s.
  boost::asio::awaitable<void> close();

  explicit Room(boost::asio::any_io_executor executor);
  ~Room();

 private:
  boost::asio::awaitable<std::optional<std::string>> join(std::string url, std::string token, RoomOptions options);
  boost::asio::awaitable<void> read_loop(std::shared_ptr<Room> self);
  boost::asio::awaitable<void> write_loop(std::shared_ptr<Room> self);
  boost::asio::awaitable<void> ping_loop(std::shared_ptr<Room> self);
  boost::asio::awaitable<void> close_on_strand();
  void handle(const livekit::SignalResponse& message);
  void send(const livekit::SignalRequest& request);
  // The session is over: the last event, then the stream ends and the link is dropped.
  void finish(Disconnected last);
  void publish(std::vector<RoomEvent> events);

  boost::asio::strand<boost::asio::any_io_executor> strand_;
  EventStream<RoomEvent> events_;
  std::unique_ptr<SignalLink> link_;
  // Messages to write; none is the closing handshake.
  std::deque<std::optional<std::string>> outbox_;
  boost::asio::steady_timer outbox_ready_;
  boost::asio::steady_timer ping_timer_;
  boost::asio::steady_timer closed_;
  std::chrono::seconds ping_interval_{0};
  std::chrono::seconds ping_timeout_{0};
  std::chrono::steady_clock::time_point last_pong_;
  std::int64_t rtt_ms_ = 0;
  bool finished_ = false;
  bool writer_done_ = false;

  mutable std::mutex lock_;  // guards the fields below, read from any thread
  RoomState state_;
  ConnectionState connection_ = ConnectionState::disconnected;
};

}  // namespace quorin::room
