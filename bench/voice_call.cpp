// One participant of a two-way Opus call in the native voice engine: this process runs one voice
// session on the simulated devices (a 440 Hz microphone and a speaker) with the settings the
// program starts it with, and the other participant runs the same in a process of its own, both in
// the local media room (a third process). Its figures are measured as bench_wake_cost's
// OneSideWakeFloorWithOpus measures the machine's floor for the same call, and bench/voice-call.sh
// runs the two side by side.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "bench/other_side.h"
#include "bench/process_usage.h"
#include "platform/audio_devices/simulated.h"
#include "src/native_voice/platform_adapter.h"
#include "src/native_voice/session_senders.h"
#include "src/native_voice/voice_session.h"
#include "tests/room/stand_room.h"

namespace {

using namespace quorin::native_voice;
using namespace std::chrono_literals;

constexpr char kOtherSideFlag[] = "--other-side-of-call";

// The simulated speaker and microphone of one participant, installed for the process.
struct Devices {
  explicit Devices(double tone_hz) {
    backend->plug(quorin::audio_devices::Direction::Playout, "spk", "Колонки");
    backend->plug(quorin::audio_devices::Direction::Recording, "mic", "Микрофон", tone_hz);
    quorin::audio_devices::install_backend(backend);
  }
  ~Devices() { quorin::audio_devices::install_backend(nullptr); }

  std::shared_ptr<quorin::audio_devices::SimulatedBackend> backend =
      std::make_shared<quorin::audio_devices::SimulatedBackend>();
};

std::expected<std::unique_ptr<NativeSession>, std::string> join(const std::string& url, const std::string& token) {
  SessionConfig config;
  config.url = url;
  config.token = token;
  config.page_silence_limit.reset();  // no page watches over a benchmark's call
  return start_session(config, program_platform());
}

int64_t packets_heard(NativeSession& session) {
  auto stats = query_stats(*session.commands, 2s);
  return stats ? int64_t(stats->inbound_packets_received) : 0;
}

// The other participant: joins, says so, and answers how much it has heard until the measuring
// side goes.
int run_other_side(int fd, const std::string& url, const std::string& token) {
  bench_channel::Channel channel(fd);
  Devices devices(660.0);
  auto session = join(url, token);
  if (!session || !channel.send("joined")) return 1;
  bench_other_side::answer_heard_until_gone(channel, [&] { return packets_heard(**session); });
  stop_session(**session, 5s);
  return 0;
}

void OneSideOfTwoWayNativeCallCpuPerSecond(benchmark::State& state) {
  // The media room is found through the source folder, as under ctest.
  setenv("QUORIN_SOURCE_DIR", QUORIN_SOURCE_DIR_DEFAULT, 0);
  room_test::StandRoom stand;
  auto other = bench_other_side::OtherSide::start(kOtherSideFlag, {stand.ws(), stand.token("second", "call")});
  if (!other) return state.SkipWithError("the other side did not start");
  auto& channel = other->channel();
  Devices devices(440.0);
  auto session = join(stand.ws(), stand.token("first", "call"));
  if (!session) return state.SkipWithError(session.error().c_str());
  if (!channel.receive_kind("joined", 30s)) return state.SkipWithError("the other side did not join");
  // Both hear each other before the figures count.
  for (int i = 0; i < 100 && packets_heard(**session) == 0; ++i) std::this_thread::sleep_for(100ms);
  bench_usage::measure_call(
      state, 2, [&](size_t n) { return n == 0 ? packets_heard(**session) : bench_other_side::heard_there(channel); });
  stop_session(**session, 5s);
}
BENCHMARK(OneSideOfTwoWayNativeCallCpuPerSecond)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string_view(argv[1]) == kOtherSideFlag)
    return run_other_side(std::stoi(argv[2]), argv[3], argv[4]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
