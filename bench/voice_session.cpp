// A native voice session in the local media room: the time from start to the entry report, and
// the process CPU spent per second of audio while it publishes its (simulated) microphone and plays
// four native-SDK peers, each publishing a tone.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <thread>

#include "platform/audio_devices/simulated.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/platform_adapter.h"
#include "src/native_voice/voice_session.h"
#include "tests/room/stand_room.h"
#include "tests/support/child_process.h"

namespace {

using namespace quorin::native_voice;
using namespace std::chrono_literals;

double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Stage {
  Stage() {
    backend->plug(quorin::audio_devices::Direction::Playout, "spk", "Колонки");
    backend->plug(quorin::audio_devices::Direction::Recording, "mic", "Микрофон", 440.0);
    quorin::audio_devices::install_backend(backend);
  }
  ~Stage() { quorin::audio_devices::install_backend(nullptr); }

  std::expected<std::unique_ptr<NativeSession>, std::string> start(const std::string& identity) {
    SessionConfig config;
    config.url = stand.ws();
    config.token = stand.token(identity, "bench");
    return start_session(config, program_platform());
  }

  // The media room is found through the source folder, as under ctest.
  bool source_known = setenv("QUORIN_SOURCE_DIR", QUORIN_SOURCE_DIR_DEFAULT, 0) == 0;
  std::shared_ptr<quorin::audio_devices::SimulatedBackend> backend =
      std::make_shared<quorin::audio_devices::SimulatedBackend>();
  room_test::StandRoom stand;
};

void VoiceSessionStartToEntryReport(benchmark::State& state) {
  Stage stage;
  int n = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    auto session = stage.start("quorin-" + std::to_string(n++));
    if (!session) return state.SkipWithError(session.error().c_str());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    stop_session(**session, 5s);
  }
}
BENCHMARK(VoiceSessionStartToEntryReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// CPU seconds per second of audio, with one publisher (ours) and four remote tracks.
void VoiceSessionCpuPerAudioSecond(benchmark::State& state) {
  Stage stage;
  std::vector<std::unique_ptr<test_support::ChildProcess>> peers;
  for (int i = 0; i < 4; ++i) {
    peers.push_back(std::make_unique<test_support::ChildProcess>(
        std::vector<std::string>{
            "node", std::string(QUORIN_SOURCE_DIR_DEFAULT) + "/tools/stand-room/test/peerProcess.js", stage.stand.ws(),
            stage.stand.token("peer" + std::to_string(i), "bench"), std::to_string(500 + 100 * i)},
        true));
  }
  auto session = stage.start("quorin");
  if (!session) return state.SkipWithError(session.error().c_str());
  std::this_thread::sleep_for(5s);  // every peer joined and is heard
  for (auto _ : state) {
    const double cpu = process_cpu_seconds();
    const auto begin = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(10s);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.SetIterationTime(wall);
    state.counters["cpu_s_per_audio_s"] = (process_cpu_seconds() - cpu) / wall;
  }
  stop_session(**session, 5s);
}
BENCHMARK(VoiceSessionCpuPerAudioSecond)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
