// The physical admission comes back after the ordinary ends of the program's own audio runtime: an
// idle device listing, a start that fails before the room, and a start whose room accepts the
// connection but never answers it.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "platform/audio_devices/simulated.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/platform_adapter.h"
#include "src/native_voice/voice_session.h"
#include "tests/native_voice/simulated_devices.h"

namespace {

using namespace quorin::native_voice;
using namespace std::chrono_literals;

// Accepts connections and keeps them open without ever answering.
class SilentRoom {
 public:
  SilentRoom() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~SilentRoom() {
    io_.stop();
    thread_.join();
  }
  std::string ws() const { return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()); }

 private:
  void accept() {
    acceptor_.async_accept([this](boost::system::error_code failure, boost::asio::ip::tcp::socket socket) {
      if (failure) return;
      held_.push_back(std::move(socket));
      accept();
    });
  }
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::vector<boost::asio::ip::tcp::socket> held_;
  std::thread thread_;
};

class PhysicalRelease : public SimulatedDevicesTest {
 protected:
  // Whether the admission is free: claimed and given back at once.
  static bool admission_free() {
    if (!physical_admission::claim()) return false;
    physical_admission::release();
    return true;
  }

  // As the command glue does, the platform outlives the call it serves.
  std::shared_ptr<SessionPlatform> platform = program_platform();
};

TEST_F(PhysicalRelease, AnIdleDeviceListingGivesTheAdmissionBack) {
  for (int call = 0; call < 2; ++call) {
    auto devices = list_devices_idle(*platform);
    ASSERT_TRUE(devices) << "call " << call << ": " << devices.error();
    ASSERT_EQ(devices->recording.size(), 1U);
    EXPECT_EQ(devices->recording[0].name, "Микрофон");
    EXPECT_TRUE(admission_free()) << "call " << call;
  }
}

TEST_F(PhysicalRelease, AStartNamingAMissingRecordingDeviceGivesTheAdmissionBack) {
  SessionConfig config;
  config.url = "ws://127.0.0.1:1/";  // the session fails before it connects
  config.token = "a.b.c";
  config.recording_device = "nowhere";
  auto session = start_session(config, platform);
  ASSERT_FALSE(session);
  EXPECT_TRUE(session.error().starts_with(closed_prefix)) << session.error();
  EXPECT_TRUE(admission_free());
}

TEST_F(PhysicalRelease, AStartWhoseRoomNeverAnswersGivesTheAdmissionBack) {
  SilentRoom silent;
  for (int start = 0; start < 3; ++start) {
    SessionConfig config;
    config.url = silent.ws();
    config.token = "a.b.c";
    config.connect_deadline = 2s;
    auto session = start_session(config, platform);
    ASSERT_FALSE(session);
    EXPECT_TRUE(session.error().starts_with(closed_prefix)) << "start " << start << ": " << session.error();
    ASSERT_TRUE(admission_free()) << "start " << start;
  }
}

}  // namespace
