// A whole session against the local media room with a native-SDK peer: the entry report, the peer
// hears our simulated microphone, we play the peer's tone, the statistics show what we send, and
// the stop is clean well under 3 s.
#include <gtest/gtest.h>

#include "platform/audio_devices/simulated.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/commands.h"
#include "src/native_voice/platform_adapter.h"
#include "src/native_voice/voice_session.h"
#include "tests/room/stand_room.h"
#include "tests/support/child_process.h"

namespace {

using namespace quorin::native_voice;
using namespace std::chrono_literals;
using room_test::json;

// The tone's frequency by rising zero crossings over the newest half second.
double frequency_of(const std::vector<int16_t>& recent) {
  const auto n = std::min<std::size_t>(recent.size(), 24000);
  if (n < 2) return 0;
  int rising = 0;
  for (std::size_t i = recent.size() - n + 1; i < recent.size(); ++i) {
    if (recent[i - 1] < 0 && recent[i] >= 0) ++rising;
  }
  return rising * 48000.0 / static_cast<double>(n);
}

// The last frequency the peer reported hearing from `identity` once it is near `hz`.
std::optional<double> peer_hears(test_support::ChildProcess& peer, const std::string& identity, double hz) {
  std::optional<double> last;
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end) {
    auto line = peer.read_line(2s);
    if (!line) continue;
    auto heard = json::parse(*line)["heard"];
    if (heard.contains(identity) && heard[identity].is_number()) {
      last = heard[identity].get<double>();
      if (std::abs(*last - hz) <= 15) return last;
    }
  }
  return last;
}

TEST(StandRoomSession, TalksBothWaysAndStopsClean) {
  physical_admission::reset_for_test(0);
  auto backend = std::make_shared<audio_devices::SimulatedBackend>();
  backend->plug(audio_devices::Direction::Playout, "spk", "Колонки");
  backend->plug(audio_devices::Direction::Recording, "mic", "Микрофон", 440.0);
  audio_devices::install_backend(backend);

  room_test::StandRoom stand;
  SessionConfig config;
  config.url = stand.ws();
  config.token = stand.token("quorin", "choir");
  config.dtx = false;
  auto started = std::chrono::steady_clock::now();
  auto session = start_session(config, program_platform());
  ASSERT_TRUE(session) << session.error();
  const auto entry_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  std::cout << "start to entry report: " << entry_ms.count() << " ms\n";
  EXPECT_EQ((*session)->room, "choir");
  EXPECT_EQ((*session)->identity, "quorin");
  EXPECT_EQ((*session)->recording_device, "Микрофон");
  EXPECT_EQ((*session)->playout_device, "Колонки");

  test_support::ChildProcess peer(
      {"node", std::string(std::getenv("QUORIN_SOURCE_DIR")) + "/tools/stand-room/test/peerProcess.js", stand.ws(),
       stand.token("peer", "choir"), "1000"},
      true);
  auto heard = peer_hears(peer, "quorin", 440);
  ASSERT_TRUE(heard);
  EXPECT_NEAR(*heard, 440, 15);

  double played = 0;
  for (int i = 0; i < 200 && std::abs(played - 1000) > 15; ++i) {
    std::this_thread::sleep_for(100ms);
    played = frequency_of(backend->played("spk").recent);
  }
  EXPECT_NEAR(played, 1000, 15) << "the peer's tone is played on our speaker";

  auto stats = query_stats(*(*session)->commands, 2s);
  ASSERT_TRUE(stats) << stats.error();
  EXPECT_GT(stats->packets_sent, 0U);
  EXPECT_NE(stats->outbound_ssrc, 0U);
  EXPECT_EQ(stats->remote_participants, 1U);

  const auto stopping = std::chrono::steady_clock::now();
  EXPECT_EQ(stop_session(**session, 5s), DetachOutcome::Clean);
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, 3s);
  session->reset();
  EXPECT_TRUE(physical_admission::claim()) << "the admission came back";
  physical_admission::release();
  audio_devices::install_backend(nullptr);
}

}  // namespace
