// A scripted room on loopback: what the client sends at the upgrade, and how it meets messages
// that are truncated, oversized, not binary or out of order, a room that stops answering pings, and
// one that stops reading.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "livekit.pb.h"
#include "room/signal_decoder.h"
#include "rtc_binding/peer_connection_factory.h"
#include "tests/room/runner.h"

namespace {

using namespace room_test;
using namespace quorin::room;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::asio::ip::tcp;
namespace factory_ops = quorin::rtc_binding::peer_connection_factory;

struct Frame {
  std::string bytes;
  bool binary = true;
};

std::string join_bytes(int ping_interval = 0, int ping_timeout = 0) {
  livekit::SignalResponse response;
  auto* join = response.mutable_join();
  join->mutable_room()->set_name("hall");
  join->mutable_participant()->set_sid("PA_1");
  join->mutable_participant()->set_identity("anna");
  join->set_ping_interval(ping_interval);
  join->set_ping_timeout(ping_timeout);
  return response.SerializeAsString();
}

std::string answer_bytes() {
  livekit::SignalResponse response;
  response.mutable_answer()->set_type("answer");
  response.mutable_answer()->set_sdp("v=0\r\n");
  return response.SerializeAsString();
}

std::string update_bytes() {
  livekit::SignalResponse response;
  auto* p = response.mutable_update()->add_participants();
  p->set_sid("PA_2");
  p->set_identity("boris");
  return response.SerializeAsString();
}

// An update naming `count` other participants.
std::string crowd_bytes(int count) {
  livekit::SignalResponse response;
  for (int i = 0; i < count; ++i) {
    auto* p = response.mutable_update()->add_participants();
    p->set_sid("PA_" + std::to_string(i + 2));
    p->set_identity("p" + std::to_string(i));
  }
  return response.SerializeAsString();
}

// What the room does with the client's messages after its frames: reads them until the client
// goes, or leaves them unread, so that the client's send buffer fills and never drains.
enum class Reading { all, none };

// Accepts one link, sends its frames, then reads as `reading` says.
class ScriptedRoom {
 public:
  explicit ScriptedRoom(std::vector<Frame> script, Reading reading = Reading::all)
      : acceptor_(listening(io_)), thread_([this, script = std::move(script), reading] { serve(script, reading); }) {}
  ~ScriptedRoom() {
    stopping_ = true;
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    thread_.join();
  }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/base/"; }
  beast::http::request<beast::http::string_body> upgrade() {
    std::lock_guard lock(lock_);
    return upgrade_;
  }
  std::vector<livekit::SignalRequest> received() {
    std::lock_guard lock(lock_);
    return received_;
  }
  // Bytes of the client's that wait unread in the room's receive buffer.
  std::size_t unread() const { return unread_; }

 private:
  // A small receive window, so that a room that stops reading soon fills the client's send buffer.
  static tcp::acceptor listening(boost::asio::io_context& io) {
    tcp::acceptor acceptor(io);
    const tcp::endpoint loopback{boost::asio::ip::make_address("127.0.0.1"), 0};
    acceptor.open(loopback.protocol());
    acceptor.set_option(boost::asio::socket_base::receive_buffer_size(64 * 1024));
    acceptor.bind(loopback);
    acceptor.listen();
    return acceptor;
  }

  void serve(const std::vector<Frame>& script, Reading reading) {
    boost::system::error_code ec;
    tcp::socket socket(io_);
    acceptor_.accept(socket, ec);
    if (ec) return;
    beast::flat_buffer buffer;
    beast::http::request<beast::http::string_body> request;
    beast::http::read(socket, buffer, request, ec);
    if (ec) return;
    {
      std::lock_guard lock(lock_);
      upgrade_ = request;
    }
    websocket::stream<tcp::socket> ws(std::move(socket));
    ws.read_message_max(4 * 1024 * 1024);
    ws.accept(request, ec);
    for (const auto& frame : script) {
      if (ec) return;
      ws.binary(frame.binary);
      ws.write(boost::asio::buffer(frame.bytes), ec);
    }
    if (reading == Reading::none) return hold_unread(ws.next_layer());
    while (!ec) {
      beast::flat_buffer in;
      ws.read(in, ec);
      if (ec) break;
      livekit::SignalRequest message;
      message.ParseFromString(beast::buffers_to_string(in.data()));
      std::lock_guard lock(lock_);
      received_.push_back(message);
    }
  }

  void hold_unread(tcp::socket& socket) {
    while (!stopping_) {
      pollfd watched{socket.native_handle(), POLLIN, 0};
      ::poll(&watched, 1, 20);
      boost::system::error_code ignored;
      unread_ = socket.available(ignored);
    }
  }

  boost::asio::io_context io_;
  tcp::acceptor acceptor_;
  std::mutex lock_;
  beast::http::request<beast::http::string_body> upgrade_;
  std::vector<livekit::SignalRequest> received_;
  std::atomic<bool> stopping_ = false;
  std::atomic<std::size_t> unread_ = 0;
  std::thread thread_;
};

TEST(HostileSignal, TheTokenTravelsInTheAuthorizationHeaderOnly) {
  ScriptedRoom server({{join_bytes()}});
  Runner runner;
  auto room = runner.join(server.url(), "secret-token", {.auto_subscribe = false});
  const auto upgrade = server.upgrade();
  EXPECT_EQ(upgrade[beast::http::field::authorization], "Bearer secret-token");
  EXPECT_EQ(upgrade.target(), "/base/rtc?protocol=16&sdk=cpp&auto_subscribe=0&adaptive_stream=0");
  EXPECT_EQ(std::string(upgrade.target()).find("secret-token"), std::string::npos);
  runner.run(room->close());
  // The close sent the leave.
  ASSERT_FALSE(server.received().empty());
  EXPECT_EQ(server.received().back().message_case(), livekit::SignalRequest::kLeave);
  EXPECT_EQ(server.received().back().leave().reason(), livekit::CLIENT_INITIATED);
}

TEST(HostileSignal, ABadFirstMessageFailsTheConnect) {
  const std::string join = join_bytes();
  // The texts are literals: a std::string each made g++ 12 at -O3 report the list's cleanup as reading
  // an unbuilt string.
  struct Case {
    const char* what;
    Frame frame;
    const char* expected;
  };
  const std::vector<Case> cases{
      {"truncated", {join.substr(0, join.size() - 3)}, "unreadable signal message"},
      {"oversized", {std::string(max_signal_message + 1, '\0')}, "signal message too large"},
      {"text", {join, false}, "signal message is not binary"},
      {"out of order", {update_bytes()}, "signal message before the join response"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRoom server({c.frame});
    Runner runner;
    auto result = runner.connect(server.url(), "t");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.expected);
  }
}

TEST(HostileSignal, ABadLaterMessageEndsTheSessionWithAnErrorEvent) {
  const std::string join = join_bytes();
  struct Case {
    const char* what;
    Frame frame;
    const char* detail;
  };
  const std::vector<Case> cases{
      {"truncated", {update_bytes().substr(0, 5)}, "unreadable signal message"},
      {"oversized", {std::string(max_signal_message + 1, 'x')}, "signal message too large"},
      {"text", {update_bytes(), false}, "signal message is not binary"},
      {"second join", {join}, "a second join response"},
      {"answer before any offer", {answer_bytes()}, "an answer without an offer"},
      {"a crowd", {crowd_bytes(2001)}, "the room names too many participants"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRoom server({{join}, c.frame});
    Runner runner;
    auto room = runner.join(server.url(), "t");
    auto ended = next_of<Disconnected>(*room);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->detail, c.detail);
    EXPECT_FALSE(runner.run(room->events().next()));
    runner.run(room->close());
  }
}

TEST(HostileSignal, PingsAtTheRoomsIntervalAndGivesUpWhenNoPongComes) {
  ScriptedRoom server({{join_bytes(1, 2)}});
  Runner runner;
  // The scripted room takes one link: joining again cannot succeed.
  auto room = runner.join(server.url(), "t", {.reconnect_timeout = 1s});
  auto ended = next_of<Disconnected>(*room, 10s);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->reason, "SignalClose");
  EXPECT_EQ(ended->detail, "the room stopped answering pings");
  const auto received = server.received();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0].message_case(), livekit::SignalRequest::kPingReq);
  EXPECT_GT(received[0].ping_req().timestamp(), 0);
  runner.run(room->close());
}

TEST(HostileSignal, TheCloseEndsInTimeWhenTheRoomStopsReading) {
  ScriptedRoom server({{join_bytes()}}, Reading::none);
  Runner runner;
  auto room = runner.join(server.url(), "t", {.publish_timeout = 120s});
  auto source = *quorin::rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 100);
  auto track = LocalAudioTrack::create(factory_ops::create_audio_track(runner.factory, "mic-stuck", source));
  // An announcement far larger than both sockets' buffers: its write never ends, and the leave
  // waits behind it.
  auto publishing = std::async(
      std::launch::async, [&] { return runner.run(room->publish_track(track, {.name = std::string(16 << 20, 'n')})); });
  ASSERT_TRUE(eventually([&] { return server.unread() > 0; }));

  // Within the runner's bound, not the close's own: the stuck link is cut, not waited on.
  runner.run(room->close(), 20s);
  EXPECT_EQ(room->connection_state(), ConnectionState::disconnected);
  while (room->events().try_next()) {
  }
  EXPECT_TRUE(room->events().ended());
  const auto published = publishing.get();
  ASSERT_FALSE(published);
  EXPECT_EQ(published.error(), "the room is closed");
}

}  // namespace
