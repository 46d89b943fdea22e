#include "src/native_echo/echo_reference.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/audio_devices/simulated_loopback.h"
#include "tests/native_echo/scripted_audio_path.h"
#include "tests/support/log_capture.h"

namespace {

using quorin::native_echo::Clock;
using quorin::native_echo::EchoReference;
using quorin::records::MicSettings;
using quorin_test::ScriptedAudioPath;

// supported: the machine offers a system-output loopback (tests that need none say so, so that no
// start thread of theirs outlives them).
struct Reference {
  explicit Reference(bool supported = true)
      : reference(nullptr, std::unique_ptr<quorin::native_echo::AudioPathAccess>(path), supported, start) {}
  ScriptedAudioPath* path = new ScriptedAudioPath;
  std::shared_ptr<ScriptedAudioPath::Shared> shared = path->shared;
  Clock::time_point start = Clock::now();
  EchoReference reference;
};

MicSettings canceller(bool on, bool watch = false) {
  MicSettings s;
  s.echo_cancellation = on;
  s.echo_watch = watch;
  return s;
}

// Ticks at one instant until the start thread has answered.
void settle_start(EchoReference& reference, const MicSettings& s, Clock::time_point now) {
  for (int i = 0; i < 400 && (reference.tick(s, true, now), reference.start_pending()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A simulated system output installed as the machine's loopback for one test, with the echo log
// captured at info level; both are put back when it ends.
struct SimulatedSystemOutput {
  std::shared_ptr<quorin::audio_devices::loopback::SimulatedLoopbackControl> control =
      std::make_shared<quorin::audio_devices::loopback::SimulatedLoopbackControl>();
  quorin::testing::LogCapture log{"app_lib::native_echo"};
  SimulatedSystemOutput() {
    quorin::audio_devices::loopback::install_loopback(quorin::audio_devices::loopback::simulated_loopback(control),
                                                      nullptr);
    quorin::log::to("app_lib::native_echo")->set_level(spdlog::level::info);
  }
  ~SimulatedSystemOutput() {
    quorin::log::to("app_lib::native_echo")->set_level(spdlog::level::warn);
    quorin::audio_devices::loopback::install_loopback(nullptr, nullptr);
  }
};

TEST(EchoReference, CausalityStepsTable) {
  struct Case {
    std::vector<double> leads;
    std::uint32_t delay;
    bool settled;
  };
  for (const auto& c :
       {Case{{2.5}, 8, false}, Case{{-140, -30}, 170, false}, Case{{5.0}, 0, true}, Case{{-10, 40.0}, 20, true},
        Case{{60}, 0, true}, Case{{-40, 100}, 0, false}, Case{{0, 0, 0, 0}, 30, true}}) {
    Reference r;
    for (double lead : c.leads) r.reference.adjust_capture_delay(lead, 12.0, -20.0);
    EXPECT_EQ(r.reference.capture_delay(), c.delay) << c.leads.back();
    EXPECT_EQ(r.reference.settled(), c.settled) << c.leads.back();
  }
}

TEST(EchoReference, TheWatchHearsTheEchoOnceUntilRestart) {
  Reference r(false);
  quorin_test::EchoRoom room{r.shared};
  std::optional<quorin::native_echo::EchoHeard> heard;
  int heard_count = 0;
  for (int tick = 0; tick < 400; ++tick) {
    room.frames(10);
    if (auto h = r.reference.tick(canceller(false, true), true, r.start)) {
      heard = h;
      ++heard_count;
    }
  }
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard_count, 1);
  EXPECT_NEAR(heard->lag_ms, 40.0, 1.0);
  ASSERT_TRUE(heard->gain_db);
  EXPECT_NEAR(*heard->gain_db, -20.0, 1.0);
  EXPECT_FALSE(r.reference.live()) << "without a loopback the watch runs on the engine's reference";
  r.reference.restart();
  for (int tick = 0; tick < 400 && heard_count == 1; ++tick) {
    room.frames(10);
    if (r.reference.tick(canceller(false, true), true, r.start)) ++heard_count;
  }
  EXPECT_EQ(heard_count, 2);
}

TEST(EchoReference, SelectionIsSentOnChangeAndARefusalWarnsOnce) {
  Reference r(false);
  quorin::testing::LogCapture log("app_lib::native_echo");
  r.shared->accept = false;
  for (int i = 0; i < 5; ++i) r.reference.tick(canceller(false), false, r.start);
  r.shared->accept = true;
  r.reference.tick(canceller(false), false, r.start);
  r.reference.tick(canceller(false), false, r.start);
  EXPECT_EQ(r.shared->selections.size(), 1u);
  r.shared->accept = false;
  r.reference.tick(canceller(false, true), true, r.start);  // the watch wants the taps: a new selection, refused
  int warnings = 0;
  for (const auto& line : log.lines()) warnings += line.find("не приняла опору") != std::string::npos;
  EXPECT_EQ(warnings, 2);
}

TEST(EchoReference, AFailedLoopbackStartWarnsOnceAndWaitsThirtySeconds) {
  SimulatedSystemOutput output;
  auto& control = output.control;
  auto& log = output.log;
  control->refuse = "устройство занято";
  Reference r;
  settle_start(r.reference, canceller(true), r.start);
  EXPECT_EQ(control->attempts, 1);
  for (int s = 1; s < 30; s += 3) settle_start(r.reference, canceller(true), r.start + std::chrono::seconds(s));
  EXPECT_EQ(control->attempts, 1);
  int warnings = 0;
  for (const auto& line : log.lines()) warnings += line.find("не поднялся: устройство занято") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  settle_start(r.reference, canceller(true), r.start + std::chrono::seconds(31));
  EXPECT_EQ(control->attempts, 2);
}

TEST(EchoReference, ALiveLoopbackIsStoppedWhenNotWantedAndADeadOneWaits) {
  SimulatedSystemOutput output;
  auto& control = output.control;
  auto& log = output.log;
  Reference r;
  r.shared->stats.substitution_mode = 2;
  settle_start(r.reference, canceller(true), r.start);
  ASSERT_TRUE(r.reference.live());
  EXPECT_EQ(r.shared->selections.back(), std::make_tuple(true, true, 0u)) << "the causality measurement taps";
  r.reference.tick(canceller(true), false, r.start);  // nobody to hear: not wanted
  EXPECT_FALSE(r.reference.live());
  EXPECT_NE(log.all().find("снят"), std::string::npos);
  settle_start(r.reference, canceller(true), r.start);  // wanted again: no wait
  ASSERT_TRUE(r.reference.live());
  EXPECT_EQ(control->opened, 2);

  {
    std::lock_guard guard(control->lock);
    control->end_after = 2;
  }
  r.reference.tick(canceller(true), false, r.start);
  settle_start(r.reference, canceller(true), r.start);
  // The capture may already have ended on a slow machine; that it opened is what counts here.
  ASSERT_EQ(control->opened, 3);
  for (int i = 0; i < 100 && r.reference.live(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    r.reference.tick(canceller(true), true, r.start);
  }
  EXPECT_FALSE(r.reference.live());
  EXPECT_NE(log.all().find("умер"), std::string::npos);
  const int opened = control->opened;
  settle_start(r.reference, canceller(true), r.start + std::chrono::seconds(20));
  EXPECT_EQ(control->opened, opened);
  settle_start(r.reference, canceller(true), r.start + std::chrono::seconds(31));
  EXPECT_EQ(control->opened, opened + 1);
}

TEST(EchoReference, NoStartWithoutTheSystemReferenceOrAnyoneToHear) {
  SimulatedSystemOutput output;
  auto& control = output.control;
  Reference r;
  auto no_reference = canceller(true);
  no_reference.system_reference = false;
  for (int i = 0; i < 5; ++i) r.reference.tick(no_reference, true, r.start);
  for (int i = 0; i < 5; ++i) r.reference.tick(canceller(true), false, r.start);
  EchoReference unsupported{nullptr, std::make_unique<ScriptedAudioPath>(), false};
  for (int i = 0; i < 5; ++i) unsupported.tick(canceller(true), true, r.start);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(control->attempts, 0);
}

TEST(EchoReference, StatisticsLineEveryTenSecondsWhileTheSystemReferenceIsLive) {
  SimulatedSystemOutput output;
  auto& log = output.log;
  Reference r;
  auto& stats = r.shared->stats;
  stats.substitution_mode = 2;
  stats.substituted_frames = 5;
  stats.min_lead_frames = 48;
  stats.max_lead_frames = 96;
  stats.echo_return_loss_enhancement = std::numeric_limits<double>::quiet_NaN();
  settle_start(r.reference, canceller(true), r.start);
  ASSERT_TRUE(r.reference.live());
  auto lines = [&] {
    std::vector<std::string> found;
    for (const auto& line : log.lines()) {
      if (line.find("[натив-эхо] опора ") == 0) found.push_back(line.substr(0, line.find_last_not_of('\n') + 1));
    }
    return found;
  };
  r.reference.tick(canceller(true), true, r.start + std::chrono::seconds(9));
  EXPECT_TRUE(lines().empty());
  r.reference.tick(canceller(true), true, r.start + std::chrono::seconds(10));
  r.reference.tick(canceller(true), true, r.start + std::chrono::seconds(15));
  stats.substituted_frames = 12;
  stats.aec_delay_ms = 48;
  stats.echo_return_loss_enhancement = 17.26;
  r.reference.tick(canceller(true), true, r.start + std::chrono::seconds(20));
  const auto found = lines();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0],
            "[натив-эхо] опора по системе: подмена 5 · движок 0 · недоборов 0 · срезов 0 · откатов 0 · кольцо 1.0–2.0 "
            "мс · задержка захвата 0 мс (0.0 мс в линии) · AEC3 задержка —, ERLE — · отводы 0/0 кадров, пар 0 · потерь "
            "отвода 0");
  EXPECT_NE(found[1].find("подмена 7 ·"), std::string::npos) << found[1];
  EXPECT_NE(found[1].find("AEC3 задержка 48 мс, ERLE 17.3 дБ"), std::string::npos) << found[1];
}

TEST(EchoReference, ARingShiftMeasuresTheLeadAgainAndANewDelayIsANewSelection) {
  SimulatedSystemOutput output;
  auto& log = output.log;
  Reference r;
  r.shared->stats.substitution_mode = 2;
  settle_start(r.reference, canceller(true), r.start);
  ASSERT_TRUE(r.reference.live());
  r.reference.adjust_capture_delay(20.0, 12.0, std::nullopt);  // within 5..40 ms: settled
  r.reference.tick(canceller(true), true, r.start);
  EXPECT_EQ(r.shared->selections.back(), std::make_tuple(true, false, 0u)) << "settled: no taps";
  const auto sent = r.shared->selections.size();
  r.reference.tick(canceller(true), true, r.start);
  EXPECT_EQ(r.shared->selections.size(), sent) << "the same selection is not sent again";

  r.shared->stats.underrun_frames = 3;
  r.reference.tick(canceller(true), true, r.start);
  EXPECT_FALSE(r.reference.settled());
  EXPECT_EQ(r.shared->selections.back(), std::make_tuple(true, true, 0u));
  EXPECT_NE(
      log.all().find("[натив-эхо] кольцо опоры сдвинулось (недоборов 3, срезов 0) — запас причинности меряю заново"),
      std::string::npos);

  r.reference.adjust_capture_delay(2.5, 12.0, std::nullopt);
  r.reference.tick(canceller(true), true, r.start);
  EXPECT_EQ(r.shared->selections.back(), std::make_tuple(true, true, 8u));
  EXPECT_EQ(r.reference.capture_delay_in_force, 8u);
  r.reference.restart();
  EXPECT_EQ(r.reference.capture_delay(), 0u);
}

}  // namespace
