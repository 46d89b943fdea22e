/*
 * Runs whole captures on the virtual clock, from the start request to the status records the page
 * receives, with simulated players as the sound device. A request ties together the slot, the
 * queue, two recording pages, the window table and the epoch, and the tests then change one of
 * these while the worker runs. They must keep acknowledging chunks during long waits, as a page
 * would, and they read the outcome from the last status code and the worker's ended flag.
 */
#include <unistd.h>

#include "src/screen_capture/gate.h"
#include "src/screen_sound/bridge.h"
#include "src/screen_sound/start_wait.h"
#include "tests/screen_sound/sound_fixture.h"
#include "tests/support/child_process.h"

namespace quorin::screen_sound::testing {
namespace {

using screen_capture::capture_slot::begin_request;
using screen_capture::capture_slot::stop_request;

class Route : public VirtualClock {
 protected:
  // The worker is stopped first, while the virtual clock it runs on and the members it uses still
  // exist. After a refused start there is no worker to stop.
  void TearDown() override {
    if (slot->worker) stop_sound_worker(*slot->worker);
    VirtualClock::TearDown();
  }

  SoundStartRequest request(std::optional<std::uint32_t> window_pid = std::nullopt,
                            std::optional<std::string> source = std::nullopt) {
    SoundStartRequest r;
    // Keeps each mute state asked for and answers with the state reached: the requested one
    // normally, or false when confirmation is off. A request to mute is then answered with false,
    // which counts as unconfirmed.
    r.page_mute = [this](bool mute) -> std::expected<bool, std::string> {
      std::lock_guard guard(lock);
      mutes.push_back(mute);
      if (!confirm_mute) return false;
      return mute;
    };
    r.loopback = lb::simulated_process_loopback(players);
    r.slot = slot;
    r.queue = queue;
    // The gate and the request carry the same id, which is what lets stop_request with "q" reach
    // this capture.
    r.generation = *begin_request(slot->gate, "q");
    r.request_id = "q";
    r.window_pid = window_pid;
    r.window_source_id = std::move(source);
    r.stream = page.channel(1);
    r.status = status_page.channel(2);
    r.owner = {windows, [this] { return epoch.load(); }, static_cast<std::uint32_t>(getpid())};
    return r;
  }
  std::expected<void, std::string> start(SoundStartRequest r) {
    auto answer = std::make_shared<EngineAnswer>();
    // The engine's pid is sent before the wait begins, and it is the test's own pid, so engine and
    // program are one process in these tests.
    answer->send(static_cast<std::uint32_t>(getpid()));
    return screen_audio_start_wait(std::move(r), answer);
  }
  bool ended() { return slot->worker && slot->worker->ended->load(); }
  // The page takes every chunk as it comes.
  void acknowledge() { queue->parsed.store(queue->sent.load()); }
  void play(std::uint32_t pid, double hz) {
    std::lock_guard guard(players->lock);
    players->tones[pid] = hz;
  }

  std::mutex lock;
  bool confirm_mute = true;
  std::vector<bool> mutes;
  std::atomic<std::uint64_t> epoch{0};
  std::shared_ptr<lb::SimulatedPlayers> players = std::make_shared<lb::SimulatedPlayers>();
  std::shared_ptr<screen_capture::SoundSlot> slot = std::make_shared<screen_capture::SoundSlot>();
  std::shared_ptr<screen_capture::SoundQueue> queue = std::make_shared<screen_capture::SoundQueue>();
  std::shared_ptr<PlacedWindows> windows = std::make_shared<PlacedWindows>();
  RecordingPage page, status_page;
};

TEST_F(Route, AnOddEpochWithoutAConfirmedPageMuteIsRefused) {
  epoch = 1;
  confirm_mute = false;
  auto started = start(request());
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "page-mute-unconfirmed");
  // The change is announced before the mute is asked for, so the page sees two records even though
  // no capture began.
  EXPECT_EQ(status_page.codes(), (std::vector<std::string>{"route-changing", "page-mute-unconfirmed"}));
  EXPECT_EQ(mutes, std::vector<bool>{true});
  EXPECT_FALSE(slot->worker);
}

TEST_F(Route, NativeVoiceStartingMidCaptureRebuildsTheRoute) {
  auto started = start(request());
  ASSERT_TRUE(started) << started.error();
  // Three chunks sent show that the capture is running before the epoch moves.
  run_until([&] { return queue->sent.load() >= 3; });
  epoch = 1;
  ASSERT_TRUE(run_until([&] {
    acknowledge();
    // Two records come from the start and two from the rebuild.
    return status_page.codes().size() >= 4;
  }));
  // The condition stays false on purpose: the full half second passes, so a surplus record or a
  // late end would show up in the checks below.
  run_until(
      [&] {
        acknowledge();
        return false;
      },
      500ms);
  EXPECT_FALSE(ended());
  const auto records = status_page.records();
  ASSERT_EQ(records.size(), 4u);
  const std::vector<std::pair<std::string, std::string>> want = {{"route-changing", "маршрут звука пересоздаётся"},
                                                                 {"route-ready", "новый маршрут звука запущен"},
                                                                 {"route-changing", "маршрут звука пересоздаётся"},
                                                                 {"route-ready", "новый маршрут звука запущен"}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(records[i].at("code"), want[i].first);
    EXPECT_EQ(records[i].at("message"), want[i].second);
    EXPECT_EQ(records[i].at("requestId"), "q");
  }
  EXPECT_EQ(records[1].at("stage"), "route-ready");
  // Epoch 0 asks for an unmuted page and epoch 1 for a muted one.
  EXPECT_EQ(mutes, (std::vector<bool>{false, true}));
  std::lock_guard guard(players->lock);
  const auto own = static_cast<std::uint32_t>(getpid());
  // Both routes exclude the same pid because the test is engine and program at once; the second
  // entry is the proof of the rebuild.
  EXPECT_EQ(players->activated, (std::vector<lb::LoopbackTarget>{{own, lb::kExcludeTree}, {own, lb::kExcludeTree}}));
}

TEST_F(Route, ChangesThatNeverSettleEndTheCaptureAsUnstable) {
  auto started = start(request());
  ASSERT_TRUE(started) << started.error();
  const auto first = clock::now();
  while (!ended() && clock::now() - first < 10s) {
    // The epoch moves every 5 x 100 ms, half a second, so the route gets no full second of rest.
    // The capture has to give up within ten seconds, but not before four.
    epoch.fetch_add(1);
    for (int t = 0; t < 5; ++t) {
      acknowledge();
      clock::sleep_for(100ms);
    }
  }
  ASSERT_TRUE(ended());
  EXPECT_GE(clock::now() - first, 4s);
  EXPECT_EQ(status_page.codes().back(), "output-route-unstable");
}

TEST_F(Route, ChangesThatSettleForASecondNeverEndIt) {
  auto started = start(request());
  ASSERT_TRUE(started) << started.error();
  for (int i = 0; i < 6; ++i) {
    epoch.fetch_add(1);
    // 15 x 100 ms leaves 1.5 seconds between changes. Six rounds last nine seconds, well past the
    // four after which unsettled changes may end a capture.
    for (int t = 0; t < 15; ++t) {
      acknowledge();
      clock::sleep_for(100ms);
    }
  }
  EXPECT_FALSE(ended());
}

TEST_F(Route, AStopOfTheRequestRevokesTheCapture) {
  auto started = start(request());
  ASSERT_TRUE(started) << started.error();
  stop_request(slot->gate, "q");
  // The limit is 100 ms of virtual time, so the stop has to be noticed almost at once.
  ASSERT_TRUE(run_until([&] { return ended(); }, 100ms));
  EXPECT_EQ(status_page.codes().back(), "epoch-revoked");
}

TEST_F(Route, AWindowBringsOnlyItsOwnersTreeAndEndsWithTheWindow) {
  // The shell ends after printing the pid, which leaves the sleeper outside this process's tree; a
  // direct child would be refused as a window owner.
  test_support::ChildProcess shell({"sh", "-c", "sleep 60 </dev/null >/dev/null 2>&1 & echo $!"}, true);
  auto line = shell.read_line(std::chrono::seconds(10));
  ASSERT_TRUE(line);
  const auto stranger = static_cast<std::uint32_t>(std::stoul(*line));
  // A child of the test with a tone of its own, which must stay out of the window's sound.
  Sleeper other;
  play(stranger, 1000);
  play(other.pid(), 1500);
  windows->place(77, stranger);
  auto started = start(request(stranger, "window:77"));
  ASSERT_TRUE(started) << started.error();
  ASSERT_TRUE(run_until([&] {
    acknowledge();
    return page.chunks().size() >= 5;
  }));
  // The newest of at least five chunks is measured.
  const auto chunk = page.chunks().back();
  EXPECT_EQ(chunk.size(), kChunkBytes);
  EXPECT_GT(tone_power(chunk, 1000), 100 * tone_power(chunk, 1500));
  windows->close(77);
  ASSERT_TRUE(run_until([&] { return ended(); }, 100ms));
  EXPECT_EQ(status_page.codes().back(), "window-gone");
  // The sleeper is not a child of this process and would otherwise linger for up to a minute.
  kill(static_cast<pid_t>(stranger), SIGKILL);
}

}  // namespace
}  // namespace quorin::screen_sound::testing
