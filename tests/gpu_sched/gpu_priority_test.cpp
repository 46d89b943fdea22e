// The process's GPU class while captures run: raised by the first, restored by the last, the
// realtime class given up after a GPU reset, and this machine's refusal said once per raise.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gpu_sched/gpu_priority.h"
#include "platform/gpu_sched/recording_backend.h"
#include "tests/support/log_capture.h"

namespace {

using quorin::gpu_priority::GpuPriority;
using quorin::gpu_priority::GpuPriorityLease;
namespace gpu_sched = quorin::gpu_sched;

// The captured lines without their line ends.
std::vector<std::string> said(const quorin::testing::LogCapture& log) {
  auto lines = log.lines();
  for (auto& line : lines) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  }
  return lines;
}

constexpr gpu_sched::DeviceId kScreen = 1;
constexpr gpu_sched::DeviceId kWindow = 2;

struct Fixture {
  Fixture() {
    quorin::log::to("app_lib::gpu_priority")->set_level(spdlog::level::info);
    backend.set_adapter(kScreen, {0x10de, true});
    backend.set_adapter(kWindow, {0x10de, true});
  }
  quorin::testing::LogCapture log{"app_lib::gpu_priority"};
  gpu_sched::RecordingBackend backend;
  GpuPriority priority{backend};
};

TEST(GpuPriority, OverlappingCapturesRaiseOnceAndTheLastRestores) {
  Fixture f;
  f.backend.set_class(gpu_sched::kNormal);
  auto first = f.priority.raise(kScreen);
  auto second = f.priority.raise(kWindow);
  EXPECT_TRUE(first.raised && second.raised);
  EXPECT_EQ(first.scheduling_class, 5u);
  EXPECT_EQ(second.scheduling_class, 5u);
  f.priority.restore(first);
  EXPECT_EQ(f.backend.current_class(), 5u) << "restored while a capture still runs";
  f.priority.restore(second);
  EXPECT_EQ(f.backend.current_class(), 2u);
  EXPECT_EQ(f.backend.calls().set_classes, (std::vector<std::uint32_t>{5, 2}));
  // One restore too many puts the saved class back again and leaves the count at zero, so the
  // next capture raises anew.
  f.priority.restore(second);
  EXPECT_EQ(f.backend.current_class(), 2u);
  auto third = f.priority.raise(kScreen);
  EXPECT_TRUE(third.raised);
  f.priority.restore(third);
  auto calls = f.backend.calls();
  EXPECT_EQ(calls.set_classes, (std::vector<std::uint32_t>{5, 2, 2, 5, 2}));
  EXPECT_EQ(calls.thread_priorities,
            (std::vector<std::pair<gpu_sched::DeviceId, int>>{{kScreen, 7}, {kWindow, 7}, {kScreen, 7}}));
  const std::string raised =
      "[показ] очередь видеокарты: класс 5, аппаратный планировщик Some(true), поток прибора Ok(())";
  EXPECT_EQ(said(f.log), (std::vector<std::string>{raised, raised, raised}));
}

TEST(GpuPriority, ARefusedRealtimeClassFallsBackToHighAndRestoresTheClassReadBeforeIt) {
  const struct {
    bool reading_fails;
    std::uint32_t restored;
  } cases[] = {{false, 4}, {true, 2}};
  for (const auto& c : cases) {
    Fixture f;
    f.backend.set_class(4);
    f.backend.refuse_class(5, 0xC0000022);
    f.backend.refuse_thread_priority(0x887A0001);
    if (c.reading_fails) f.backend.refuse_reading(0xC0000001);
    f.backend.set_adapter(kScreen, {0x1002, std::nullopt});
    auto lease = f.priority.raise(kScreen);
    EXPECT_TRUE(lease.raised);
    EXPECT_EQ(lease.scheduling_class, 4u);
    f.backend.set_class(4);
    f.priority.restore(lease);
    EXPECT_EQ(f.backend.calls().set_classes, (std::vector<std::uint32_t>{5, 4, c.restored})) << c.reading_fails;
    EXPECT_EQ(said(f.log), (std::vector<std::string>{"[показ] очередь видеокарты: класс 4, аппаратный "
                                                     "планировщик None, поток прибора Err(0x887a0001)"}));
  }
}

TEST(GpuPriority, WithoutARaiseNothingIsSetAndTheReasonIsSaidWhenThereIsOne) {
  const struct {
    const char* name;
    std::optional<gpu_sched::Adapter> adapter;
    bool every_class_refused;
    std::vector<std::string> lines;
  } cases[] = {
      {"no adapter", std::nullopt, false, {}},
      {"intel", gpu_sched::Adapter{0x8086, true}, false, {"[показ] очередь видеокарты не поднята: адаптер Intel"}},
      {"refused",
       gpu_sched::Adapter{0x10de, false},
       true,
       {"[показ] очередь видеокарты не поднята: классы [5, 4] отклонены системой (0xc00000bb); рядом с игрой "
        "показ будет ждать карту"}},
  };
  for (const auto& c : cases) {
    quorin::log::to("app_lib::gpu_priority")->set_level(spdlog::level::info);
    quorin::testing::LogCapture log{"app_lib::gpu_priority"};
    gpu_sched::RecordingBackend backend;
    if (c.adapter) backend.set_adapter(kScreen, *c.adapter);
    if (c.every_class_refused) {
      backend.refuse_class(5, gpu_sched::kNotSupported);
      backend.refuse_class(4, gpu_sched::kNotSupported);
    }
    GpuPriority priority(backend);
    auto lease = priority.raise(kScreen);
    EXPECT_FALSE(lease.raised) << c.name;
    EXPECT_EQ(lease.scheduling_class, 2u) << c.name;
    priority.restore(lease);
    EXPECT_EQ(backend.current_class(), 2u) << c.name;
    EXPECT_TRUE(backend.calls().thread_priorities.empty()) << c.name;
    EXPECT_EQ(said(log), c.lines) << c.name;
  }
}

TEST(GpuPriority, ASystemWithoutProcessClassesSaysSoOnceInPlainWordsAndAsksNothing) {
  const std::vector<std::string> plain{
      "[показ] очередь видеокарты не поднимается: в этой системе у процесса нет приоритета видеокарты, захват идёт "
      "с обычным"};
  quorin::log::to("app_lib::gpu_priority")->set_level(spdlog::level::info);
  {
    Fixture f;
    f.backend.drop_process_classes();
    for (int capture = 0; capture < 2; ++capture) {
      auto lease = f.priority.raise(kScreen);
      EXPECT_FALSE(lease.raised);
      f.priority.restore(lease);
    }
    EXPECT_TRUE(f.backend.calls().set_classes.empty());
    EXPECT_EQ(said(f.log), plain);
  }
  // This machine's backend is such a system.
  quorin::testing::LogCapture log{"app_lib::gpu_priority"};
  for (int capture = 0; capture < 2; ++capture) {
    auto lease = quorin::gpu_priority::raise_gpu_priority(kScreen);
    EXPECT_FALSE(lease.raised);
    quorin::gpu_priority::restore_gpu_priority(lease);
  }
  EXPECT_EQ(said(log), plain);
}

TEST(GpuPriority, AResetUnderRealtimeWithHardwareSchedulingLeavesOnlyTheHighClass) {
  const struct {
    const char* name;
    bool hardware_scheduling;
    bool realtime_refused;
    bool banned;
  } cases[] = {
      {"realtime, hardware scheduling", true, false, true},
      {"realtime, no hardware scheduling", false, false, false},
      {"high class", true, true, false},
  };
  const std::string ban_line =
      "[показ] видеокарта сброшена под классом реального времени при аппаратном планировщике — до перезапуска "
      "приложения прошу только высокий";
  for (const auto& c : cases) {
    Fixture f;
    f.backend.set_adapter(kScreen, {0x10de, c.hardware_scheduling});
    if (c.realtime_refused) f.backend.refuse_class(5, 0xC0000022);
    auto lease = f.priority.raise(kScreen);
    f.priority.device_reset(lease);
    f.priority.device_reset(lease);
    f.priority.restore(lease);
    EXPECT_EQ(f.priority.realtime_banned(), c.banned) << c.name;
    EXPECT_EQ(std::ranges::count(said(f.log), ban_line), c.banned ? 1 : 0) << c.name;
    auto next = f.priority.raise(kScreen);
    const auto tried = f.backend.calls().set_classes;
    EXPECT_EQ(tried.back(), c.banned || c.realtime_refused ? 4u : 5u) << c.name;
    EXPECT_EQ(next.scheduling_class, tried.back()) << c.name;
    f.priority.restore(next);
  }
}

TEST(GpuPriority, AFailedRestoreIsSaid) {
  Fixture f;
  f.backend.set_class(2);
  auto lease = f.priority.raise(kScreen);
  f.backend.refuse_class(2, 0xC0000022);
  f.priority.restore(lease);
  EXPECT_EQ(said(f.log).back(), "[показ] очередь видеокарты не возвращена на класс 2 (0xc0000022)");
}

}  // namespace
