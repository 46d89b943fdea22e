// Registration of the program's own audio threads: once per thread, the line it leaves, and the
// scheduling the thread gets.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <thread>

#include "base/log.h"
#include "src/mmcss/mmcss.h"

namespace {

using quorin::mmcss::MmcssPriority;
using quorin::mmcss::MmcssTask;

TEST(Mmcss, EachThreadRegistersOnceAndSaysHowItRuns) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  auto logger = quorin::log::to("app_lib::mmcss::imp");
  logger->sinks().push_back(sink);
  logger->set_level(spdlog::level::trace);

  const struct {
    MmcssTask task;
    MmcssPriority priority;
    const char* name;
    int rt_priority;
    const char* line;
  } cases[] = {
      {MmcssTask::Audio, MmcssPriority::Normal, "native-voice", 10, "[mmcss] native-voice: Audio/Normal"},
      {MmcssTask::ProAudio, MmcssPriority::Critical, "quoval-audio-loopback", 30,
       "[mmcss] quoval-audio-loopback: ProAudio/Critical"},
  };
  for (const auto& c : cases) {
    std::thread([&] {
      const size_t before = sink->last_formatted().size();
      quorin::mmcss::register_mmcss_thread(c.task, c.priority, c.name);
      const auto lines = sink->last_raw();
      int policy = 0;
      sched_param param{};
      pthread_getschedparam(pthread_self(), &policy, &param);
      ASSERT_FALSE(lines.empty());
      const std::string last(lines.back().payload.begin(), lines.back().payload.end());
      if (policy == SCHED_RR) {
        EXPECT_EQ(param.sched_priority, c.rt_priority);
        EXPECT_EQ(last, c.line);
        EXPECT_EQ(lines.back().level, spdlog::level::info);
      } else {
        EXPECT_EQ(last,
                  std::string("[mmcss] ") + c.name + ": остаётся обычного приоритета (Operation not permitted (0x1))");
      }
      // A second call on the thread, whatever it asks, changes and logs nothing.
      const size_t after_first = sink->last_formatted().size();
      quorin::mmcss::register_mmcss_thread(MmcssTask::ProAudio, MmcssPriority::Critical, "again");
      EXPECT_EQ(sink->last_formatted().size(), after_first);
      EXPECT_GT(after_first, before);
    }).join();
  }
  logger->sinks().pop_back();
}

}  // namespace
