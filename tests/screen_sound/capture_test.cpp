#include <unistd.h>

#include <algorithm>

#include "tests/screen_sound/sound_fixture.h"

namespace quorin::screen_sound::testing {
namespace {

using Behaviour = lb::SimulatedPlayers::Activation;

class Capture : public VirtualClock {
 protected:
  std::expected<LoopbackWorker*, std::string> start(std::optional<ScreenAudioStatusSink> status = std::nullopt) {
    CaptureRequest request{lb::simulated_process_loopback(players), source, pushes.sink(), std::move(status)};
    auto worker = start_capture_thread(std::move(request));
    if (!worker) return std::unexpected(worker.error());
    workers.push_back(std::move(*worker));
    return &workers.back();
  }
  void play(std::uint32_t pid, double hz) {
    std::lock_guard guard(players->lock);
    players->tones[pid] = hz;
  }
  void behave(Behaviour behaviour) {
    std::lock_guard guard(players->lock);
    players->activation = behaviour;
  }

  std::shared_ptr<lb::SimulatedPlayers> players = std::make_shared<lb::SimulatedPlayers>();
  std::shared_ptr<SteeredSource> source =
      std::make_shared<SteeredSource>(lb::LoopbackTarget{static_cast<std::uint32_t>(getpid()), lb::kIncludeTree});
  Pushes pushes;
  RecordingPage page;
};

TEST_F(Capture, NothingPlayingGivesASilenceBlockEveryFortyMilliseconds) {
  auto worker = start();
  ASSERT_TRUE(worker) << worker.error();
  ASSERT_TRUE(run_until([&] { return pushes.count() >= 25; }));
  std::lock_guard guard(pushes.lock);
  for (std::size_t i = 1; i < pushes.taken.size(); ++i) {
    const auto& [when, bytes] = pushes.taken[i];
    EXPECT_EQ(bytes.size(), kSilenceBytes);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(when - pushes.taken[i - 1].first, 40ms);
  }
  EXPECT_GE((*worker)->counters->silence_inserted.load(), 25u);
  EXPECT_EQ((*worker)->counters->packets.load(), 0u);
  EXPECT_TRUE((*worker)->running->load());
}

TEST_F(Capture, TheTargetsTreeIsHeardInTenMillisecondPackets) {
  play(static_cast<std::uint32_t>(getpid()), 1000);
  auto worker = start();
  ASSERT_TRUE(worker) << worker.error();
  ASSERT_TRUE(run_until([&] { return pushes.count() >= 20; }));
  std::lock_guard guard(pushes.lock);
  EXPECT_EQ(pushes.taken.back().second.size(), 480u * 8);
  EXPECT_GT(tone_power(pushes.taken.back().second, 1000), 100 * tone_power(pushes.taken.back().second, 1500));
  EXPECT_EQ((*worker)->counters->silent_packets.load(), 0u);
}

TEST_F(Capture, ASilentFlaggedPacketIsZerosCountedTwice) {
  play(static_cast<std::uint32_t>(getpid()), 1000);
  {
    std::lock_guard guard(players->lock);
    players->silent_packets = true;
  }
  auto worker = start();
  ASSERT_TRUE(worker) << worker.error();
  ASSERT_TRUE(run_until([&] { return pushes.count() >= 10; }));
  // The worker counts a packet, then its silence: the two agree once it has ended.
  ASSERT_TRUE(stop_sound_worker(**worker));
  const auto& counters = *(*worker)->counters;
  EXPECT_GE(counters.packets.load(), 10u);
  EXPECT_EQ(counters.packets.load(), counters.silent_packets.load());
  std::lock_guard guard(pushes.lock);
  const auto& last = pushes.taken.back().second;
  EXPECT_EQ(last.size(), 480u * 8);
  EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](auto b) { return b == 0; }));
}

TEST_F(Capture, AnActivationThatNeverCompletesFailsBeforeTheStartLimit) {
  behave(Behaviour::never);
  const auto began = clock::now();
  auto worker = start();
  ASSERT_FALSE(worker);
  EXPECT_EQ(worker.error(), "устройство не ответило за три секунды");
  EXPECT_GE(clock::now() - began, 3s);
  EXPECT_LT(clock::now() - began, 6s);
}

TEST_F(Capture, AThreadThatNeverReportsFailsTheStartAtSixSeconds) {
  source->stall = 8s;
  const auto began = clock::now();
  auto worker = start();
  ASSERT_FALSE(worker);
  EXPECT_EQ(worker.error(), "захват не доложил о запуске за отведённое время");
  EXPECT_GE(clock::now() - began, 8s);  // the stop waited for the thread to see it
  EXPECT_LT(clock::now() - began, 9s);
}

TEST_F(Capture, ActivationFailuresAreNamed) {
  const std::vector<std::pair<Behaviour, std::string>> cases = {
      {Behaviour::refused, "запрос устройства отклонён: доступ запрещён (0x80070005)"},
      {Behaviour::fails, "устройство отказало: устройство занято (0x88890004)"},
      {Behaviour::empty, "устройство ответило пустотой"},
      {Behaviour::wrong_interface, "не тот интерфейс: интерфейс не поддерживается (0x80004002)"},
  };
  for (const auto& [behaviour, text] : cases) {
    behave(behaviour);
    auto worker = start();
    ASSERT_FALSE(worker) << text;
    EXPECT_EQ(worker.error(), text);
  }
}

TEST_F(Capture, ACrashBecomesOnePanickedStatusAndTheStartAnswersIt) {
  source->throws = true;
  auto worker = start(ScreenAudioStatusSink{page.channel(3), "req-1", 7});
  ASSERT_FALSE(worker);
  EXPECT_EQ(worker.error(), "поток захвата упал");
  const auto records = page.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].dump(), R"({"code":"capture-panicked","stage":"before-start","requestId":"req-1","epoch":7,)"
                               R"("message":"capture-panicked"})");
}

TEST_F(Capture, AFailureAfterTheStartIsSentAsItsStatus) {
  auto worker = start(ScreenAudioStatusSink{page.channel(3), std::nullopt, 2});
  ASSERT_TRUE(worker) << worker.error();
  {
    std::lock_guard guard(source->lock);
    source->fail_at = "silence";
    source->failure = "window-gone";
  }
  ASSERT_TRUE(run_until([&] { return (*worker)->ended->load(); }));
  EXPECT_FALSE((*worker)->running->load());
  const auto records = page.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].dump(),
            R"({"code":"window-gone","stage":"silence","requestId":null,"epoch":2,"message":"window-gone"})");
}

TEST_F(Capture, RebuildsThatNeverSettleEndAsUnstableAfterFourSeconds) {
  auto worker = start(ScreenAudioStatusSink{page.channel(3), std::nullopt, 1});
  ASSERT_TRUE(worker) << worker.error();
  const auto first_change = clock::now();
  {
    std::lock_guard guard(source->lock);
    source->fail_at = "silence";
    source->failure = "output-owner-changed";
  }
  ASSERT_TRUE(run_until([&] { return (*worker)->ended->load(); }));
  EXPECT_GE(clock::now() - first_change, 4s);
  EXPECT_LT(clock::now() - first_change, 5s);
  EXPECT_EQ(page.codes(), std::vector<std::string>{"output-route-unstable"});
  std::lock_guard guard(source->lock);
  EXPECT_GT(source->resolves, 10);
}

TEST_F(Capture, AStopDuringARebuildPauseEndsAtOnce) {
  auto worker = start();
  ASSERT_TRUE(worker) << worker.error();
  {
    std::lock_guard guard(source->lock);
    source->fail_at = "silence";
    source->failure = "output-owner-changed";
  }
  clock::sleep_for(550ms);
  const auto asked = clock::now();
  EXPECT_TRUE(stop_sound_worker(**worker));
  EXPECT_LE(clock::now() - asked, 50ms);
}

}  // namespace
}  // namespace quorin::screen_sound::testing
