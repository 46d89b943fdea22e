#include <cmath>

#include "src/screen_capture/conversion.h"
#include "tests/screen_capture/sim_fixture.h"
#include "tests/support/log_capture.h"

namespace quorin::screen_capture::sim {
namespace {

TEST_F(SimCapture, A144FpsSourceCapturedAt30KeepsASteadyCadence) {
  sim->add_monitor(1, {64, 36}, 144);
  auto worker = start("screen:1", 1920, 30);
  ASSERT_TRUE(worker.has_value()) << worker.error();
  EXPECT_EQ((*worker)->width, 64u);
  clock::sleep_for(10s);
  const auto& stats = *(*worker)->stats;
  EXPECT_NEAR(static_cast<double>(stats.delivered.load()), 300, 3);
  EXPECT_NEAR(static_cast<double>(stats.skipped_by_pacing.load()), 1440 - 300, 10);
  auto got = messages();
  ASSERT_GT(got.size(), 100u);
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(u32_at(got[i], 8), i) << "sequence without gaps";
  // Kept frames come one source frame apart around 33.3 ms, never drifting away from it.
  for (std::size_t i = 2; i < got.size(); ++i) {
    const double gap_ms = static_cast<double>(u64_at(got[i], 16) - u64_at(got[i - 1], 16)) / 1000.0;
    EXPECT_NEAR(gap_ms, 33.3, 7.0) << i;
  }
  const double span_s = static_cast<double>(u64_at(got.back(), 16) - u64_at(got[1], 16)) / 1e6;
  EXPECT_NEAR((got.size() - 2) / span_s, 30.0, 0.3);
}

TEST_F(SimCapture, AMinimisedWindowFailsTheStartWithoutAThread) {
  sim->add_window(9, {0, 0}, static_cast<std::uint32_t>(getpid()));
  auto worker = start("window:9");
  EXPECT_EQ(worker.error(), kZeroSize);
  EXPECT_EQ(sim->pools_made(), 0u);
  EXPECT_TRUE(workers.empty());
}

TEST_F(SimCapture, AWindowThatGoesAwayEndsTheCaptureForGood) {
  struct Case {
    const char* name;
    std::function<void(capture::Simulation&, Child&)> act;
  } cases[] = {
      {"closed", [](capture::Simulation& s, Child&) { s.close(9); }},
      {"new owner", [](capture::Simulation& s, Child&) { s.set_owner(9, static_cast<std::uint32_t>(getpid())); }},
      {"owner exits", [](capture::Simulation&, Child& owner) { owner.end(); }},
  };
  for (const auto& c : cases) {
    Child owner;
    sim->add_window(9, {64, 36}, owner.pid());
    auto worker = start("window:9", 1920, 30, owner.pid());
    ASSERT_TRUE(worker.has_value()) << c.name << ": " << worker.error();
    clock::sleep_for(1s);
    EXPECT_TRUE((*worker)->running->load()) << c.name;
    c.act(*sim, owner);
    ASSERT_TRUE(run_until([&] { return ended(**worker); }, 5s)) << c.name;
    auto failure = last_failure(*(*worker)->stats);
    ASSERT_TRUE(failure.has_value()) << c.name;
    EXPECT_EQ(failure->code, "source-closed") << c.name;
    EXPECT_EQ(failure->message, kSourceClosed) << c.name;
    EXPECT_EQ((*worker)->stats->rebuilds.load(), 0u) << c.name << ": never rebuilt";
    EXPECT_FALSE((*worker)->running->load());
  }
}

TEST_F(SimCapture, AWindowOfAnotherProcessThanThePageSaysIsRefused) {
  sim->add_window(9, {64, 36}, static_cast<std::uint32_t>(getpid()));
  EXPECT_EQ(start("window:9", 1920, 30, 1).error(), kSourceClosed);
  sim->add_window(10, {64, 36}, 0);
  EXPECT_EQ(start("window:10").error(), kSourceClosed) << "a window without an owner";
}

TEST_F(SimCapture, ThreeDeviceRemovalsRebuildAndTheFourthIsReturned) {
  for (std::uint32_t removals : {3u, 4u}) {
    auto sim_here = std::make_shared<capture::Simulation>();
    platform->backend = sim_here;
    platform->windows = sim_here;
    sim_here->add_monitor(1, {64, 36});
    sim_here->remove_devices(removals + 1);  // the start's own device counts first
    quorin::testing::LogCapture log("app_lib::screen_capture");
    auto worker = start("screen:1");
    ASSERT_TRUE(worker.has_value()) << worker.error();
    run_until([&] { return ended(**worker); }, 10s);
    EXPECT_EQ((*worker)->stats->rebuilds.load(), 3u) << removals;
    EXPECT_EQ(ended(**worker), removals == 4) << removals;
    if (removals == 4) {
      auto failure = last_failure(*(*worker)->stats);
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->code, "capture-failed");
      EXPECT_TRUE(failure->message.starts_with("видеокарта сбросила устройство захвата: ")) << failure->message;
    } else {
      EXPECT_TRUE((*worker)->running->load());
    }
    EXPECT_NE(log.all().find("собираю захват заново, попытка 3 из 3"), std::string::npos);
  }
  EXPECT_EQ(gpu->raises.load(), gpu->restores.load() + 1) << "every run restores its raise; one still runs";
  EXPECT_EQ(gpu->bans.load(), 6) << "a reset under the realtime class asks for the ban each time";
}

TEST_F(SimCapture, FailedFramesAreToleratedUntilThirtyInARow) {
  sim->add_monitor(1, {64, 36});
  sim->fail_frames(29, "чтение не удалось");
  auto worker = start("screen:1");
  ASSERT_TRUE(worker.has_value()) << worker.error();
  clock::sleep_for(2s);
  EXPECT_TRUE((*worker)->running->load());
  EXPECT_EQ((*worker)->stats->gpu_failures.load(), 29u);
  EXPECT_GT((*worker)->stats->delivered.load(), 30u);

  sim->fail_frames(1'000'000, "чтение не удалось");
  ASSERT_TRUE(run_until([&] { return ended(**worker); }, 20s));
  auto failure = last_failure(*(*worker)->stats);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, "frame-conversion");
  EXPECT_EQ(failure->message, "повторный отказ преобразования кадра: чтение пула: чтение не удалось");
  EXPECT_EQ((*worker)->stats->rebuilds.load(), 3u);
}

TEST_F(SimCapture, ACrashStaysInTheCaptureThread) {
  sim->add_monitor(1, {64, 36});
  quorin::testing::LogCapture log("app_lib::screen_capture");
  auto worker = start("screen:1");
  ASSERT_TRUE(worker.has_value()) << worker.error();
  sim->crash_in_capture(true);
  ASSERT_TRUE(run_until([&] { return ended(**worker); }, 5s));
  auto failure = last_failure(*(*worker)->stats);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, "capture-failed");
  EXPECT_EQ(failure->message, "поток захвата упал");
  EXPECT_FALSE((*worker)->running->load());
  EXPECT_NE(log.all().find("[показ] поток захвата УПАЛ паникой"), std::string::npos);
}

TEST_F(SimCapture, AStartThatStaysSilentFailsAfterFiveSeconds) {
  sim->add_monitor(1, {64, 36});
  sim->silent_start(8s);
  const auto begun = clock::now();
  EXPECT_EQ(start("screen:1").error(), kNoReport);
  EXPECT_GE(clock::now() - begun, 8s) << "the start returns once the thread has ended";

  sim->silent_start(1h);
  quorin::testing::LogCapture log("app_lib::screen_capture");
  const auto again = clock::now();
  EXPECT_EQ(start("screen:1").error(), kNoReport);
  EXPECT_LE(clock::now() - again, 11s) << "a hung thread is left behind, not waited for";
  EXPECT_NE(log.all().find("его очистка не подтверждена"), std::string::npos);
}

TEST_F(SimCapture, AResizedWindowRecreatesItsPoolOnce) {
  sim->add_window(9, {1920, 1080}, static_cast<std::uint32_t>(getpid()), 10);
  auto worker = start("window:9", 1280, 10);
  ASSERT_TRUE(worker.has_value()) << worker.error();
  EXPECT_EQ((*worker)->width, 1280u);
  EXPECT_EQ((*worker)->height, 720u);
  clock::sleep_for(500ms);
  sim->resize(9, {1280, 720});
  clock::sleep_for(1s);
  EXPECT_EQ((*worker)->stats->pool_recreations.load(), 1u);
  EXPECT_EQ(sim->pool_recreations(), 1u);
  auto got = messages();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(u32_at(got.back(), 0), 1280u);
  EXPECT_EQ(u32_at(got.back(), 4), 720u);
  EXPECT_EQ(u32_at(got.back(), 12), 1280u * 720 + 1280u * 360);

  sim->minimise(9);
  clock::sleep_for(1s);
  EXPECT_TRUE((*worker)->running->load()) << "a minimised window keeps the capture idle";
  const auto delivered = (*worker)->stats->delivered.load();
  clock::sleep_for(1s);
  EXPECT_EQ((*worker)->stats->delivered.load(), delivered);
  sim->resize(9, {640, 360});
  clock::sleep_for(1s);
  EXPECT_EQ((*worker)->stats->pool_recreations.load(), 2u) << "restored at a new size";
  EXPECT_GT((*worker)->stats->delivered.load(), delivered);
}

TEST_F(SimCapture, TheFrameRateIsClampedTo1To120) {
  struct Case {
    std::uint32_t fps;
    double per_second;
  } cases[] = {{0, 1}, {200, 120}, {60, 60}};
  for (const auto& c : cases) {
    sim->add_monitor(c.fps + 100, {32, 18}, 240);
    auto worker = start("screen:" + std::to_string(c.fps + 100), 1920, c.fps);
    ASSERT_TRUE(worker.has_value()) << worker.error();
    clock::sleep_for(4s);
    const double rate = static_cast<double>((*worker)->stats->delivered.load()) / 4.0;
    EXPECT_NEAR(rate, c.per_second, c.per_second * 0.05 + 0.5) << c.fps;
    stop_worker(**worker);
  }
}

TEST_F(SimCapture, TheProcessorDecidesPathAndFormat) {
  struct Case {
    capture::ProcessorSupport support;
    capture::Size source;
    std::uint32_t max_side;
    std::uint64_t path;
    std::uint32_t format;
    capture::Size out;
  } cases[] = {
      {capture::ProcessorSupport::nv12, {1280, 720}, 640, 1, 1, {640, 360}},
      {capture::ProcessorSupport::nv12, {640, 360}, 1920, 1, 1, {640, 360}},
      {capture::ProcessorSupport::bgra_only, {1280, 720}, 640, 1, 0, {640, 360}},
      {capture::ProcessorSupport::bgra_only, {640, 360}, 1920, 1, 0, {640, 360}},
      {capture::ProcessorSupport::none, {1280, 720}, 640, 2, 0, {640, 360}},
      {capture::ProcessorSupport::none, {1280, 720}, 1000, 0, 0, {1280, 720}},
      {capture::ProcessorSupport::none, {1081, 1080}, 3840, 0, 0, {1081, 1080}},
  };
  int handle = 200;
  for (const auto& c : cases) {
    sim->set_processor(c.support);
    sim->add_monitor(++handle, c.source, 10);
    const auto before = messages().size();
    auto worker = start("screen:" + std::to_string(handle), c.max_side, 10);
    ASSERT_TRUE(worker.has_value()) << worker.error();
    clock::sleep_for(300ms);
    const std::string what = std::to_string(handle);
    EXPECT_EQ((*worker)->stats->downscale_path.load(), c.path) << what;
    auto got = messages();
    ASSERT_GT(got.size(), before) << what;
    EXPECT_EQ(u32_at(got.back(), 24), c.format) << what;
    EXPECT_EQ(u32_at(got.back(), 0), c.out.width) << what;
    EXPECT_EQ(u32_at(got.back(), 4), c.out.height) << what;
    const auto format = c.format == 1 ? capture::PixelFormat::nv12 : capture::PixelFormat::bgra;
    EXPECT_EQ(got.back().size(), kHeaderBytes + capture::payload_size(c.out, format)) << what;
    stop_worker(**worker);
  }
}

TEST_F(SimCapture, PixelsArriveConvertedWithBt709) {
  sim->add_monitor(1, {64, 36}, 30);
  sim->set_colour(1, 0xFFFF0000);  // red: B 0, G 0, R 255
  auto worker = start("screen:1", 1920, 30);
  ASSERT_TRUE(worker.has_value());
  clock::sleep_for(300ms);
  auto got = messages();
  ASSERT_FALSE(got.empty());
  const auto& m = got.back();
  EXPECT_NEAR(m[kHeaderBytes], 63, 2);
  EXPECT_NEAR(m[kHeaderBytes + 64 * 36], 102, 2);
  EXPECT_NEAR(m[kHeaderBytes + 64 * 36 + 1], 240, 2);
}

TEST_F(SimCapture, ARefusedGpuClassLeavesTheCaptureRunning) {
  platform->gpu = system_gpu_priority();
  sim->add_monitor(1, {64, 36});
  quorin::testing::LogCapture log("app_lib::gpu_priority");
  auto worker = start("screen:1");
  ASSERT_TRUE(worker.has_value()) << worker.error();
  clock::sleep_for(1s);
  EXPECT_TRUE((*worker)->running->load());
  EXPECT_EQ((*worker)->stats->gpu_queue.load(), 2);
  // The plain line is said once per process (another test of this binary may have said it).
  EXPECT_EQ(log.all().find("0xc00000bb"), std::string::npos) << "no status code of another system";
}

TEST_F(SimCapture, ASystemWithoutCaptureSaysWhatIsMissing) {
  sim->add_monitor(1, {64, 36});
  sim->set_unsupported("нет Composite");
  EXPECT_EQ(start("screen:1").error(), "захват экрана здесь невозможен: нет Composite");
  sim->set_unsupported(std::nullopt);
  sim->fail_pools(1, "нет памяти");
  EXPECT_EQ(start("screen:1").error(), "пул кадров не создан: нет памяти") << "a failed set-up fails the start";
  EXPECT_EQ(start("screen:5").error(), "экран не отдался под захват: источника нет");
}

TEST_F(SimCapture, TheTimingAuditAndItsStallAreOnOnlyForExactlyOne) {
  struct Case {
    const char* audit;
    bool on;
  } cases[] = {{"1", true}, {"true", false}, {"11", false}};
  ::setenv("STAND_CAPTURE_STALL_MS", "+5000", 1);
  sim->add_monitor(1, {32, 18}, 30);
  for (const auto& c : cases) {
    ::setenv("QUORIN_CAPTURE_AUDIT_TIMING", c.audit, 1);
    auto worker = start("screen:1", 1920, 30);
    ASSERT_TRUE(worker.has_value()) << worker.error();
    clock::sleep_for(10s);
    const auto& stats = *(*worker)->stats;
    EXPECT_EQ(audit_timing_report(stats).has_value(), c.on) << c.audit;
    // A pause of 1 s (the most) every 2 s from the second second on: four of the ten seconds.
    EXPECT_NEAR(static_cast<double>(stats.delivered.load()), c.on ? 180 : 300, 3) << c.audit;
    if (c.on) {
      EXPECT_GT(stats.stages[static_cast<std::size_t>(Stage::bridgeSend)].count.load(), 100u);
    } else {
      EXPECT_EQ(stats.stages[static_cast<std::size_t>(Stage::bridgeSend)].count.load(), 0u);
    }
    stop_worker(**worker);
  }
  ::unsetenv("STAND_CAPTURE_STALL_MS");
  ::unsetenv("QUORIN_CAPTURE_AUDIT_TIMING");
}

TEST(ThreadName, IsCutToFifteenBytesForTheSystem) {
  EXPECT_EQ(system_thread_name(kThreadName), "quoval-screen-c");
  EXPECT_EQ(system_thread_name("short"), "short");
}

}  // namespace
}  // namespace quorin::screen_capture::sim
