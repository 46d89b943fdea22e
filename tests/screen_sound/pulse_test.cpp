// The screen sound over a sound server of the test's own, with real players outside this
// process's tree and a stream this process plays itself.
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "platform/audio_devices/pulse_process_loopback.h"
#include "src/screen_capture/gate.h"
#include "src/screen_sound/bridge.h"
#include "src/screen_sound/start_wait.h"
#include "tests/screen_sound/sound_fixture.h"
#include "tests/screen_sound/players.h"
#include "tests/support/pulse_daemon.h"

namespace quorin::screen_sound::testing {
namespace {

constexpr double kToneA = 700, kToneB = 1900, kOwnTone = 1200;

using Player = test_support::TonePlayer;

class PulseSound : public ::testing::Test {
 protected:
  void TearDown() override {
    if (slot->worker) stop_sound_worker(*slot->worker);
  }

  std::expected<void, std::string> start(test_support::PulseDaemon& daemon, std::optional<std::uint32_t> window_pid) {
    SoundStartRequest r;
    r.loopback = lb::pulse_process_loopback(daemon.server());
    r.slot = slot;
    r.queue = queue;
    r.generation = *screen_capture::capture_slot::begin_request(slot->gate, std::nullopt);
    r.window_pid = window_pid;
    if (window_pid) r.window_source_id = "window:77";
    r.stream = page.channel(1);
    r.status = status_page.channel(2);
    r.owner = {windows, [] { return std::uint64_t{0}; }, static_cast<std::uint32_t>(getpid())};
    auto answer = std::make_shared<EngineAnswer>();
    answer->send(static_cast<std::uint32_t>(getpid()));
    return screen_audio_start_wait(std::move(r), answer);
  }

  // What the page received in the last second, acknowledging as it goes.
  std::vector<std::uint8_t> listen() {
    for (int i = 0; i < 30; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      queue->parsed.store(queue->sent.load());
    }
    const auto chunks = page.chunks();
    std::vector<std::uint8_t> joined;
    for (std::size_t i = chunks.size() > 25 ? chunks.size() - 25 : 0; i < chunks.size(); ++i) {
      EXPECT_GE(chunks[i].size(), kChunkBytes);
      EXPECT_EQ(chunks[i].size() % 8, 0u);
      joined.insert(joined.end(), chunks[i].begin(), chunks[i].end());
    }
    return joined;
  }

  // A stream the test process itself plays: the program's own sound.
  std::unique_ptr<audio_devices::Stream> play_own(test_support::PulseDaemon& daemon) {
    auto t = std::make_shared<std::uint64_t>(0);
    auto stream = daemon.backend().open_playout(
        "playout:quorin_out", {48000, 2},
        {[t](std::span<std::int16_t> frame) {
           for (std::size_t i = 0; i + 1 < frame.size(); i += 2, ++*t) {
             const auto s =
                 static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * kOwnTone * double(*t) / 48000.0));
             frame[i] = frame[i + 1] = s;
           }
         },
         {}});
    EXPECT_TRUE(stream) << (stream ? "" : stream.error());
    return stream ? std::move(*stream) : nullptr;
  }

  // Two players and a stream of the program's own, heard for a second by a capture of player A's
  // window, or of the whole output.
  std::vector<std::uint8_t> heard_with_players(test_support::PulseDaemon& daemon, bool window_of_a) {
    Player a(daemon.server(), ::testing::TempDir(), kToneA);
    Player b(daemon.server(), ::testing::TempDir(), kToneB);
    EXPECT_TRUE(a.pid() != 0 && b.pid() != 0);
    auto own = play_own(daemon);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::optional<std::uint32_t> window_pid;
    if (window_of_a) {
      window_pid = a.pid();
      windows->place(77, a.pid());
    }
    auto started = start(daemon, window_pid);
    EXPECT_TRUE(started) << (started ? "" : started.error());
    if (!started) return {};
    auto heard = listen();
    EXPECT_GE(heard.size(), 8u * 48000 / 2);
    return heard;
  }

  std::shared_ptr<screen_capture::SoundSlot> slot = std::make_shared<screen_capture::SoundSlot>();
  std::shared_ptr<screen_capture::SoundQueue> queue = std::make_shared<screen_capture::SoundQueue>();
  std::shared_ptr<PlacedWindows> windows = std::make_shared<PlacedWindows>();
  RecordingPage page, status_page;
};

TEST_F(PulseSound, AWindowBringsOnlyItsPlayersTone) {
  START_DAEMON(daemon);
  const auto heard = heard_with_players(daemon, true);
  const double pa = tone_power(heard, kToneA);
  EXPECT_GT(pa, 50 * tone_power(heard, kToneB));
  EXPECT_GT(pa, 50 * tone_power(heard, kOwnTone));
}

TEST_F(PulseSound, WholeOutputBringsEveryPlayerButNotTheProgramsOwnStream) {
  START_DAEMON(daemon);
  const auto heard = heard_with_players(daemon, false);
  const double pa = tone_power(heard, kToneA), pb = tone_power(heard, kToneB);
  EXPECT_GT(pa, 50 * tone_power(heard, kOwnTone));
  EXPECT_GT(pb, 50 * tone_power(heard, kOwnTone));
  EXPECT_GT(pa, pb / 4);
  EXPECT_GT(pb, pa / 4);
}

TEST_F(PulseSound, APlayerThatStartsLaterIsFollowed) {
  START_DAEMON(daemon);
  auto started = start(daemon, std::nullopt);
  ASSERT_TRUE(started) << started.error();
  Player a(daemon.server(), ::testing::TempDir(), kToneA);
  ASSERT_NE(a.pid(), 0u);
  // The player starts at the machine's pace (on a loaded one, later than the fixed half second this
  // once waited): the capture listens once the first packet with sound has come from the device.
  const auto& counters = *slot->worker->counters;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       counters.packets.load() == counters.silent_packets.load() && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    queue->parsed.store(queue->sent.load());
  }
  const auto heard = listen();
  EXPECT_GT(tone_power(heard, kToneA), 50 * tone_power(heard, kToneB));
  EXPECT_GT(slot->worker->counters->packets.load(), 0u);
}

}  // namespace
}  // namespace quorin::screen_sound::testing
