// A scripted room on loopback: what the client sends at the upgrade, and how it meets messages
// that are truncated, oversized, not binary or out of order, and a room that stops answering pings.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "livekit.pb.h"
#include "platform/room/signal_decoder.h"
#include "tests/room/runner.h"

namespace {

using namespace room_test;
using namespace quorin::room;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::asio::ip::tcp;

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

// Accepts one link, sends its frames, then reads until the client goes.
class ScriptedRoom {
 public:
  explicit ScriptedRoom(std::vector<Frame> script)
      : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}),
        thread_([this, script = std::move(script)] { serve(script); }) {}
  ~ScriptedRoom() {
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

 private:
  void serve(const std::vector<Frame>& script) {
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

  boost::asio::io_context io_;
  tcp::acceptor acceptor_;
  std::mutex lock_;
  beast::http::request<beast::http::string_body> upgrade_;
  std::vector<livekit::SignalRequest> received_;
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

}  // namespace
