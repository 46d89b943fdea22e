// The endpoint watch over a real sound server: a null sink added and removed is reported.
#include <gtest/gtest.h>

#include "platform/audio_devices/backend.h"
#include "src/native_voice/endpoint_watch.h"
#include "src/native_voice/platform_adapter.h"
#include "tests/support/pulse_daemon.h"

namespace {

using namespace quorin::native_voice;
using namespace std::chrono_literals;

TEST(PulseEndpointWatch, ReportsANullSinkAddedAndRemoved) {
  START_DAEMON(daemon);
  quorin::audio_devices::install_backend(daemon.shared_backend());
  // The listener holds its own share of the counter, so the counter lives as long as the callback
  // does.
  auto woken = std::make_shared<std::atomic<int>>(0);
  auto wake = std::make_shared<Notifier>();
  wake->listen([woken] { ++*woken; });
  auto record = std::make_shared<DeviceChangeRecord>(wake);
  auto watch = EndpointWatch::start(program_platform()->endpoint_source(), record);
  ASSERT_TRUE(watch.active());

  // Polls every 20 ms for up to 5 s. Each batch is searched once and dropped, so an id other than
  // the wanted one is not seen by a later call.
  auto reported = [&](const std::string& id) {
    for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
      auto changes = record->take();
      if (std::ranges::find(changes.ids, id) != changes.ids.end()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  };
  // pactl prints the index of the loaded module, which the unload below needs; an empty answer
  // means there is nothing to unload.
  const auto module = daemon.pactl({"load-module", "module-null-sink", "sink_name=quorin_extra"});
  ASSERT_FALSE(module.empty());
  EXPECT_TRUE(reported("playout:quorin_extra")) << "added";
  daemon.pactl({"unload-module", module});
  EXPECT_TRUE(reported("playout:quorin_extra")) << "removed";
  // A lower bound, since one sink change may wake the listener more than once.
  EXPECT_GE(woken->load(), 2);
  EXPECT_TRUE(watch.stop());
  quorin::audio_devices::install_backend(nullptr);
}

}  // namespace
