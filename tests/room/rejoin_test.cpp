// Joining again after a lost link, against a scripted room on loopback that plays each link as the
// test asks: a close while the upgrade hangs, a second drop while our track is republished, and a
// host lookup that never answers.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "livekit.pb.h"
#include "rtc_binding/peer_connection_factory.h"
#include "tests/room/runner.h"
#include "tests/room/stand_room.h"

namespace {

using namespace room_test;
using namespace quorin::room;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace factory_ops = quorin::rtc_binding::peer_connection_factory;
using boost::asio::ip::tcp;

// How one link is served: joined, with each announced track confirmed as "TR_<link number>";
// joined, and cut when a track is announced; or accepted and never upgraded.
enum class Plan { join, cut_at_announce, hang_upgrade };

class RejoinScriptedRoom {
 public:
  explicit RejoinScriptedRoom(std::vector<Plan> plans)
      : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}),
        thread_([this, plans = std::move(plans)] { serve(plans); }) {}
  ~RejoinScriptedRoom() {
    {
      std::lock_guard lock(lock_);
      stopping_ = true;
    }
    drop();
    // Wakes a pending accept, which closing the socket would not.
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    thread_.join();
  }

  std::string url() const { return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()); }

  // Ends the link being served, as a broken network would.
  void drop() {
    std::lock_guard lock(lock_);
    if (current_ >= 0) ::shutdown(current_, SHUT_RDWR);
  }

  int links() {
    std::lock_guard lock(lock_);
    return links_;
  }
  int announcements() {
    std::lock_guard lock(lock_);
    return announcements_;
  }
  bool upgrade_hangs() {
    std::lock_guard lock(lock_);
    return hanging_;
  }
  // The client closed the link whose upgrade was never answered.
  bool hanging_link_closed() {
    std::lock_guard lock(lock_);
    return hanging_closed_;
  }

 private:
  void serve(const std::vector<Plan>& plans) {
    for (std::size_t n = 0; n < plans.size(); ++n) {
      boost::system::error_code ec;
      websocket::stream<tcp::socket> ws(io_);
      acceptor_.accept(ws.next_layer(), ec);
      if (ec) return;
      {
        std::lock_guard lock(lock_);
        if (stopping_) return;
        ++links_;
        current_ = ws.next_layer().native_handle();
      }
      serve_link(ws, plans[n], n + 1);
      std::lock_guard lock(lock_);
      current_ = -1;
    }
  }

  void serve_link(websocket::stream<tcp::socket>& ws, Plan plan, std::size_t number) {
    boost::system::error_code ec;
    beast::flat_buffer buffer;
    beast::http::request<beast::http::string_body> request;
    beast::http::read(ws.next_layer(), buffer, request, ec);
    if (ec) return;
    if (plan == Plan::hang_upgrade) return hang(ws.next_layer());
    ws.accept(request, ec);
    ws.binary(true);
    livekit::SignalResponse join;
    join.mutable_join()->mutable_room()->set_name("hall");
    join.mutable_join()->mutable_participant()->set_sid("PA_" + std::to_string(number));
    join.mutable_join()->mutable_participant()->set_identity("anna");
    if (!ec) ws.write(boost::asio::buffer(join.SerializeAsString()), ec);
    while (!ec) {
      beast::flat_buffer in;
      ws.read(in, ec);
      if (ec) return;
      livekit::SignalRequest message;
      if (!message.ParseFromString(beast::buffers_to_string(in.data())) || !message.has_add_track()) continue;
      {
        std::lock_guard lock(lock_);
        ++announcements_;
      }
      if (plan == Plan::cut_at_announce) return drop();
      livekit::SignalResponse published;
      published.mutable_track_published()->set_cid(message.add_track().cid());
      auto* track = published.mutable_track_published()->mutable_track();
      track->set_sid("TR_" + std::to_string(number));
      track->set_name(message.add_track().name());
      track->set_type(livekit::AUDIO);
      track->set_source(message.add_track().source());
      track->set_disable_dtx(message.add_track().disable_dtx());
      ws.write(boost::asio::buffer(published.SerializeAsString()), ec);
    }
  }

  // Holds the upgrade unanswered until the client closes the socket or the room stops.
  void hang(tcp::socket& socket) {
    {
      std::lock_guard lock(lock_);
      hanging_ = true;
    }
    for (;;) {
      {
        std::lock_guard lock(lock_);
        if (stopping_) return;
      }
      pollfd watched{socket.native_handle(), POLLIN, 0};
      if (::poll(&watched, 1, 20) <= 0) continue;
      char byte;
      if (::recv(socket.native_handle(), &byte, 1, MSG_PEEK) <= 0) break;
      std::this_thread::sleep_for(20ms);
    }
    std::lock_guard lock(lock_);
    hanging_closed_ = true;
  }

  boost::asio::io_context io_;
  tcp::acceptor acceptor_;
  std::mutex lock_;
  bool stopping_ = false;
  int current_ = -1;
  int links_ = 0;
  int announcements_ = 0;
  bool hanging_ = false;
  bool hanging_closed_ = false;
  std::thread thread_;
};

// A lookup that answers `answer` only when released; each call waits on a thread of its own.
class HeldLookup {
 public:
  explicit HeldLookup(tcp::endpoint answer = {boost::asio::ip::make_address("127.0.0.1"), 9}) : answer_(answer) {}
  ~HeldLookup() {
    release();
    for (auto& waiter : waiters_) waiter.join();
  }

  void release() {
    {
      std::lock_guard lock(lock_);
      released_ = true;
    }
    wake_.notify_all();
  }

  NameLookup lookup() {
    return
        [this](boost::asio::any_io_executor, std::string host, std::string port, std::function<void(Endpoints)> found) {
          std::lock_guard lock(lock_);
          asked_.push_back(host + ":" + port);
          waiters_.emplace_back([this, found = std::move(found)] {
            std::unique_lock waiting(lock_);
            wake_.wait(waiting, [this] { return released_; });
            waiting.unlock();
            found({answer_});
          });
        };
  }

  std::vector<std::string> asked() {
    std::lock_guard lock(lock_);
    return asked_;
  }

 private:
  const tcp::endpoint answer_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool released_ = false;
  std::vector<std::string> asked_;
  std::vector<std::thread> waiters_;
};

// Every event up to the end of a reconnection (reconnected, or the end of the session).
std::vector<RoomEvent> through_reconnection(Room& room, std::chrono::seconds limit = 40s) {
  std::vector<RoomEvent> events;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end && !room.events().ended()) {
    auto event = room.events().try_next();
    if (!event) {
      std::this_thread::sleep_for(10ms);
      continue;
    }
    events.push_back(std::move(*event));
    if (std::holds_alternative<Reconnected>(events.back()) || std::holds_alternative<Disconnected>(events.back())) {
      break;
    }
  }
  return events;
}

template <class Kind>
std::vector<Kind> all_of(const std::vector<RoomEvent>& events) {
  std::vector<Kind> found;
  for (const auto& event : events) {
    if (auto* kind = std::get_if<Kind>(&event)) found.push_back(*kind);
  }
  return found;
}

TEST(Rejoin, ACloseWhileTheUpgradeHangsStopsTheJoinInFlight) {
  RejoinScriptedRoom scripted({Plan::join, Plan::hang_upgrade});
  Runner runner;
  // Far limits: only the close can end the hanging upgrade within the test.
  auto room = runner.join(scripted.url(), "token", {.join_timeout = 120s, .reconnect_timeout = 120s});
  scripted.drop();
  ASSERT_TRUE(next_of<Reconnecting>(*room, 20s));
  ASSERT_TRUE(eventually([&] { return scripted.upgrade_hangs(); }));

  runner.run(room->close());
  EXPECT_EQ(room->connection_state(), ConnectionState::disconnected);
  EXPECT_TRUE(eventually([&] { return scripted.hanging_link_closed(); }));
  EXPECT_TRUE(eventually([&] { return room->events().ended(); }));
  EXPECT_EQ(scripted.links(), 2);
}

TEST(Rejoin, ACloseWhileTheHostIsLookedUpAgainNeverJoins) {
  RejoinScriptedRoom scripted({Plan::join, Plan::join});
  Runner runner;
  const auto url = scripted.url();
  const auto port = url.substr(url.rfind(':') + 1);
  const tcp::endpoint loopback{boost::asio::ip::make_address("127.0.0.1"),
                               static_cast<unsigned short>(std::stoi(port))};
  HeldLookup held(loopback);
  int lookups = 0;
  // The first lookup answers at once; the one of the reconnection waits until released.
  auto lookup = [&, held_lookup = held.lookup()](boost::asio::any_io_executor executor, std::string host,
                                                 std::string service, std::function<void(Endpoints)> found) {
    if (++lookups > 1) return held_lookup(executor, host, service, std::move(found));
    found({loopback});
  };
  auto room = runner.join("ws://room.test:" + port, "token", {.reconnect_timeout = 120s, .lookup = lookup});
  scripted.drop();
  ASSERT_TRUE(next_of<Reconnecting>(*room, 20s));
  ASSERT_TRUE(eventually([&] { return held.asked().size() == 1; }));
  EXPECT_EQ(held.asked()[0], "room.test:" + port);

  runner.run(room->close());
  EXPECT_TRUE(eventually([&] { return room->events().ended(); }));
  // The answer that comes after the close leads nowhere.
  held.release();
  EXPECT_FALSE(eventually([&] { return scripted.links() > 1; }, 3s));
}

TEST(Rejoin, ASecondDropWhileRepublishingKeepsTheTrackUntilItIsOutAgain) {
  RejoinScriptedRoom scripted({Plan::join, Plan::cut_at_announce, Plan::join});
  Runner runner;
  auto room = runner.join(scripted.url(), "token", {.reconnect_timeout = 60s});
  auto source = *quorin::rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 100);
  auto track = LocalAudioTrack::create(factory_ops::create_audio_track(runner.factory, "mic-twice", source));
  auto publication = runner.run(room->publish_track(track, {.dtx = false}));
  ASSERT_TRUE(publication) << publication.error();
  ASSERT_EQ(publication->sid, "TR_1");

  scripted.drop();
  const auto events = through_reconnection(*room);
  ASSERT_FALSE(events.empty());
  EXPECT_TRUE(std::holds_alternative<Reconnected>(events.back()));
  EXPECT_EQ(all_of<Reconnecting>(events).size(), 2u);
  EXPECT_TRUE(all_of<TrackUnpublished>(events).empty());
  const auto republished = all_of<TrackRepublished>(events);
  ASSERT_EQ(republished.size(), 1u);
  EXPECT_EQ(republished[0].track, track);
  EXPECT_EQ(republished[0].replaced_sid, "TR_1");
  EXPECT_EQ(republished[0].publication.sid, "TR_3");
  EXPECT_FALSE(republished[0].publication.dtx);
  ASSERT_EQ(room->local_participant().publications.size(), 1u);
  EXPECT_EQ(room->local_participant().publications[0].sid, "TR_3");
  EXPECT_EQ(scripted.announcements(), 3);
  runner.run(room->close());
}

TEST(Rejoin, AHostLookupThatNeverAnswersEndsWithTheJoinDeadline) {
  Runner runner;
  HeldLookup held;
  auto result = runner.connect("ws://room.test:7880", "token", {.join_timeout = 1s, .lookup = held.lookup()});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "signal connection timed out");
  EXPECT_EQ(held.asked(), std::vector<std::string>{"room.test:7880"});
}

TEST(Rejoin, TheLookupsAnswerIsWhereTheLinkGoes) {
  StandRoom stand;
  Runner runner;
  const auto port = stand.ws().substr(stand.ws().rfind(':') + 1);
  std::vector<std::string> asked;
  auto loopback = [&](boost::asio::any_io_executor, std::string host, std::string service,
                      std::function<void(Endpoints)> found) {
    asked.push_back(host + ":" + service);
    found({{boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(service))}});
  };
  auto room = runner.join("ws://media.room.test:" + port, stand.token("anna", "named"), {.lookup = loopback});
  EXPECT_EQ(room->name(), "named");
  EXPECT_EQ(asked, std::vector<std::string>{"media.room.test:" + port});
  runner.run(room->close());
}

}  // namespace
