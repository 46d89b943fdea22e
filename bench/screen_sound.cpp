// Whole-output screen sound against a bare recording of the same sink's monitor, side by side in
// one run over a sound server of the bench's own with two players: the process CPU per second of
// sound of each, and their ratio (the goal: at most 1.2).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <thread>

#include "bench/ratio_goals.h"
#include "platform/audio_devices/pulse_process_loopback.h"
#include "src/screen_capture/gate.h"
#include "src/screen_sound/start_wait.h"
#include "tests/screen_sound/players.h"
#include "tests/support/pulse_daemon.h"

namespace {

using namespace quorin;
using namespace std::chrono_literals;
constexpr auto kSpan = 4s;

double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double cpu_per_second(const std::function<void()>& run) {
  const double cpu = process_cpu_seconds();
  const auto begin = std::chrono::steady_clock::now();
  run();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return (process_cpu_seconds() - cpu) / wall;
}

void ScreenSoundWholeOutputVsBareMonitor(benchmark::State& state) {
  test_support::PulseDaemon daemon;
  if (!daemon.failure().empty()) return state.SkipWithError(daemon.failure().c_str());
  test_support::TonePlayer a(daemon.server(), "/tmp", 700, 60), b(daemon.server(), "/tmp", 1900, 60);
  std::this_thread::sleep_for(1s);
  for (auto _ : state) {
    const double bare = cpu_per_second([&] {
      std::atomic<std::uint64_t> frames{0};
      auto monitor = daemon.backend().open_loopback({48000, 2}, {[&](std::span<const std::int16_t>) { ++frames; }, {}});
      if (!monitor) return;
      std::this_thread::sleep_for(kSpan);
      (*monitor)->stop();
    });
    const double sound = cpu_per_second([&] {
      auto slot = std::make_shared<screen_capture::SoundSlot>();
      auto queue = std::make_shared<screen_capture::SoundQueue>();
      screen_sound::SoundStartRequest r;
      r.loopback = audio_devices::loopback::pulse_process_loopback(daemon.server());
      r.slot = slot;
      r.queue = queue;
      r.generation = *screen_capture::capture_slot::begin_request(slot->gate, std::nullopt);
      // A page channel that takes each chunk and acknowledges it at once.
      r.stream = shell::PageChannel(1, [queue](std::uint32_t, std::optional<shell::ChannelMessage>) {
        queue->parsed.store(queue->sent.load() + 1);
        return shell::RoadAnswer(true);
      });
      r.owner = {nullptr, [] { return std::uint64_t{0}; }, static_cast<std::uint32_t>(getpid())};
      auto answer = std::make_shared<screen_sound::EngineAnswer>();
      answer->send(static_cast<std::uint32_t>(getpid()));
      if (auto started = screen_sound::screen_audio_start_wait(std::move(r), answer); !started) {
        state.SkipWithError(started.error().c_str());
        return;
      }
      std::this_thread::sleep_for(kSpan);
      screen_capture::sound_slot::release(*slot, screen_capture::capture_slot::current_generation(slot->gate));
    });
    state.counters["bare_cpu_s_per_s"] = bare;
    state.counters["sound_cpu_s_per_s"] = sound;
    state.counters["ratio"] = bare > 0 ? sound / bare : 0;
  }
}
BENCHMARK(ScreenSoundWholeOutputVsBareMonitor)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench_goals::run(argc, argv, {{"ScreenSoundWholeOutputVsBareMonitor", 1.2}}); }
