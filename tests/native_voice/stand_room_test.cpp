// A whole session against the local media room with native-SDK peers: the entry report, the peer
// hears our simulated microphone or our test tone, we play the peer's tone, the statistics show
// what we send and the receive floor we set, the runtime has its two workers, and the stop is clean
// well under 3 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio_devices/simulated.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/session_senders.h"
#include "src/native_voice/platform_adapter.h"
#include "src/native_voice/voice_session.h"
#include "tests/native_voice/simulated_devices.h"
#include "tests/room/stand_room.h"
#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"

namespace {

using namespace quorin::native_voice;
using namespace std::chrono_literals;
using room_test::json;
using room_test::next_record;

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

// How many of this process's threads carry `name`.
int threads_named(const std::string& name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++count;
  }
  return count;
}

// A native-SDK peer in a process of its own; `script` is one of the stand-room's test peers.
test_support::ChildProcess node_peer(const char* script, std::vector<std::string> args) {
  args.insert(args.begin(), std::string(std::getenv("QUORIN_SOURCE_DIR")) + "/tools/stand-room/test/" + script);
  args.insert(args.begin(), "node");
  return test_support::ChildProcess(args, true);
}

class StandRoomSession : public SimulatedDevicesTest {
 protected:
  SessionConfig config_for(const std::string& identity, const std::string& room) {
    SessionConfig config;
    config.url = stand.ws();
    config.token = stand.token(identity, room);
    return config;
  }

  room_test::StandRoom stand;
};

TEST_F(StandRoomSession, TalksBothWaysAndStopsClean) {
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

  auto peer = node_peer("peerProcess.js", {stand.ws(), stand.token("peer", "choir"), "1000"});
  auto heard = peer_hears(peer, "quorin", 440);
  ASSERT_TRUE(heard);
  EXPECT_NEAR(*heard, 440, 15);

  double played = 0;
  for (int i = 0; i < 200 && std::abs(played - 1000) > 15; ++i) {
    std::this_thread::sleep_for(100ms);
    played = frequency_of(backend->played("spk").recent);
  }
  EXPECT_NEAR(played, 1000, 15) << "the peer's tone is played on our speaker";

  EXPECT_EQ(threads_named("native-voice-rt"), 2) << "the session's runtime has its two workers, no more";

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
}

// The jitter-buffer delay per emitted sample of the one received track between two answers, in ms.
std::optional<double> receive_delay_ms(const quorin::records::VoiceStats& before,
                                       const quorin::records::VoiceStats& after) {
  if (before.inbound_loss.size() != 1 || after.inbound_loss.size() != 1) return std::nullopt;
  const auto& a = before.inbound_loss[0];
  const auto& b = after.inbound_loss[0];
  if (a.track != b.track || b.jb_emitted <= a.jb_emitted) return std::nullopt;
  return (b.jb_delay_s - a.jb_delay_s) / double(b.jb_emitted - a.jb_emitted) * 1000;
}

// A peer's track is floored at 20 ms when subscribed; a choppy line raises its floor to 45 ms, and
// the jitter buffer of that track, as the session's statistics report it, holds at least that.
TEST_F(StandRoomSession, TheReceiveFloorFollowsTheLineAndShowsInTheStatistics) {
  quorin::testing::LogCapture log("app_lib::native_voice");
  // The floor changes are info lines.
  struct InfoLines {
    std::shared_ptr<spdlog::logger> logger = quorin::log::to("app_lib::native_voice");
    spdlog::level::level_enum level = logger->level();
    InfoLines() { logger->set_level(spdlog::level::info); }
    ~InfoLines() { logger->set_level(level); }
  } info_lines;
  auto config = config_for("quorin", "floor");
  config.sample_period = 500ms;
  auto session = start_session(config, program_platform());
  ASSERT_TRUE(session) << session.error();
  stand.admin("virtual", json{{"room", "floor"}, {"identity", "vera"}, {"toneHz", 1000}});
  auto answer = [&] {
    auto stats = query_stats(*(*session)->commands, 2s);
    EXPECT_TRUE(stats) << stats.error();
    return stats.value_or(quorin::records::VoiceStats{});
  };
  auto first = answer();
  for (int i = 0; i < 100 && first.inbound_loss.empty(); ++i) {
    std::this_thread::sleep_for(100ms);
    first = answer();
  }
  ASSERT_EQ(first.inbound_loss.size(), 1U) << "the peer's track is received";
  std::this_thread::sleep_for(2s);
  auto clean = answer();
  EXPECT_EQ(log.all().find("дорожка статистики не найдена среди подписок"), std::string::npos)
      << "the samples name the track as the subscription does";
  auto delay = receive_delay_ms(first, clean);
  ASSERT_TRUE(delay);
  EXPECT_GE(*delay, 20 * 0.9);

  stand.admin("faults", json{{"dropEveryNth", 4}});
  const auto raised = [&] {
    return log.all().find("пол буфера приёма 45 мс (линия теряет пакеты)") != std::string::npos;
  };
  for (int i = 0; i < 100 && !raised(); ++i) std::this_thread::sleep_for(100ms);
  stand.admin("faults", json{{"dropEveryNth", 0}});
  ASSERT_TRUE(raised()) << log.all();
  // The buffer grows to a raised floor by stretching what it plays, so a loaded machine may need a
  // few seconds before a whole window sits above it.
  for (int window = 0; window < 8; ++window) {
    auto before = answer();
    std::this_thread::sleep_for(1s);
    delay = receive_delay_ms(before, answer());
    ASSERT_TRUE(delay);
    if (*delay >= 45 * 0.9) break;
  }
  EXPECT_GE(*delay, 45 * 0.9) << "the buffer holds at least the 45 ms floor";
  EXPECT_EQ(stop_session(**session, 5s), DetachOutcome::Clean);
}

TEST_F(StandRoomSession, APeerHearsTheTestToneInPlaceOfTheMicrophone) {
  auto config = config_for("quorin", "tone");
  config.tone_hz = 660.0F;
  auto session = start_session(config, program_platform());
  ASSERT_TRUE(session) << session.error();
  auto peer = node_peer("peerProcess.js", {stand.ws(), stand.token("peer", "tone"), "1000"});
  auto heard = peer_hears(peer, "quorin", 660);
  ASSERT_TRUE(heard);
  EXPECT_NEAR(*heard, 660, 15) << "the tone, not the simulated microphone's 440 Hz";
  EXPECT_EQ(stop_session(**session, 5s), DetachOutcome::Clean);
}

TEST_F(StandRoomSession, APeerHearsEveryPulseOfThePulsedTestTone) {
  auto config = config_for("quorin", "pulses");
  config.tone_hz = 660.0F;
  config.tone_pulse_ms = 500;
  auto session = start_session(config, program_platform());
  ASSERT_TRUE(session) << session.error();
  auto listener = node_peer("onsetPeer.js", {stand.ws(), stand.token("ear", "pulses"), "quorin"});
  ASSERT_TRUE(next_record(listener, "ready", 30s)) << "the listener did not hear our track";
  std::vector<double> onsets_ms;
  while (onsets_ms.size() < 6) {
    auto onset = next_record(listener, "onset", 10s);
    ASSERT_TRUE(onset) << "no pulse within 10 s";
    onsets_ms.push_back((*onset)["stream_ms"].get<double>());
  }
  // After the first, which may follow the start of the stream, pulses come every 500 ms of the
  // stream: its own timeline, which a loaded machine's late deliveries do not stretch.
  for (std::size_t i = 2; i < onsets_ms.size(); ++i) {
    EXPECT_NEAR(onsets_ms[i] - onsets_ms[i - 1], 500, 80) << "pulse " << i;
  }
  EXPECT_EQ(stop_session(**session, 5s), DetachOutcome::Clean);
}

}  // namespace
