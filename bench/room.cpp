// Our room client in the local media room: the time from connecting to the confirmed publication of
// the microphone track, and mouth-to-ear latency — from the first pushed frame of a tone that starts
// after silence to the moment a native-SDK listener hears it through the room. Medians of 20.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/room/room.h"
#include "rtc_binding/native/audio_source.h"
#include "tests/room/runner.h"
#include "tests/room/stand_room.h"
#include "tests/support/child_process.h"

namespace {

using namespace std::chrono_literals;
using quorin::room::LocalAudioTrack;
using room_test::next_record;
namespace factory_ops = rtc_binding::peer_connection_factory;
constexpr int kRounds = 20;

std::int64_t monotonic_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Pushes 10 ms frames in real time straight into the track (no queue): silence, or a 440 Hz tone
// while `loud` is set; the first loud frame's time is kept in `onset_ns`.
class ToneSwitch {
 public:
  explicit ToneSwitch(rtc_binding::AudioSource source)
      : thread_([this, source = std::move(source)] {
          std::vector<int16_t> frame(480);
          std::size_t n = 0;
          bool was_loud = false;
          auto next = std::chrono::steady_clock::now();
          while (!stop_) {
            const bool now_loud = loud;
            for (auto& sample : frame) {
              sample = now_loud ? static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * double(n++) / 48000)) : 0;
            }
            if (now_loud && !was_loud) onset_ns = monotonic_ns();
            was_loud = now_loud;
            (void)rtc_binding::audio_source::capture_frame(source, {frame, 48000, 1, 480});
            next += 10ms;
            std::this_thread::sleep_until(next);
          }
        }) {}
  ~ToneSwitch() {
    stop_ = true;
    thread_.join();
  }
  std::atomic<bool> loud{false};
  std::atomic<std::int64_t> onset_ns{0};

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Stage {
  bool source_known = setenv("QUORIN_SOURCE_DIR", QUORIN_SOURCE_DIR_DEFAULT, 0) == 0;
  room_test::StandRoom stand;
  room_test::Runner runner;
};

void JoinToConfirmedPublication(benchmark::State& state) {
  Stage stage;
  std::vector<double> joins;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      auto source = *rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 0);
      auto track = LocalAudioTrack::create(factory_ops::create_audio_track(stage.runner.factory, "mic", source));
      const auto begin = std::chrono::steady_clock::now();
      auto room = stage.runner.connect(stage.stand.ws(), stage.stand.token("quorin-" + std::to_string(round), "join"));
      if (!room) return state.SkipWithError(room.error().c_str());
      auto publication = stage.runner.run((*room)->publish_track(track, {.dtx = true}));
      if (!publication) return state.SkipWithError(publication.error().c_str());
      joins.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
      stage.runner.run((*room)->close());
    }
  }
  state.counters["join_ms_median"] = median(joins);
  state.counters["join_ms_max"] = *std::max_element(joins.begin(), joins.end());
}

void MouthToEar(benchmark::State& state) {
  Stage stage;
  auto room = stage.runner.connect(stage.stand.ws(), stage.stand.token("quorin", "ear"));
  if (!room) return state.SkipWithError(room.error().c_str());
  auto source = *rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 0);
  auto track = LocalAudioTrack::create(factory_ops::create_audio_track(stage.runner.factory, "mic", source));
  ToneSwitch tone(source);
  auto publication = stage.runner.run((*room)->publish_track(track, {.dtx = false}));
  if (!publication) return state.SkipWithError(publication.error().c_str());
  test_support::ChildProcess listener({"node", (room_test::stand_room_dir() / "test/onsetPeer.js").string(),
                                       stage.stand.ws(), stage.stand.token("ear", "ear"), "quorin"},
                                      true);
  if (!next_record(listener, "ready", 30s)) return state.SkipWithError("the listener did not hear our track");
  std::vector<double> latencies;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      std::this_thread::sleep_for(600ms);
      tone.loud = true;
      const auto heard = next_record(listener, "onset", 5s);
      tone.loud = false;
      if (!heard) return state.SkipWithError("the listener did not hear an onset");
      const auto at = std::stoll((*heard)["onset"].get<std::string>());
      latencies.push_back(double(at - tone.onset_ns.load()) / 1e6);
      std::this_thread::sleep_for(300ms);
    }
  }
  state.counters["mouth_to_ear_ms_median"] = median(latencies);
  state.counters["mouth_to_ear_ms_max"] = *std::max_element(latencies.begin(), latencies.end());
  stage.runner.run((*room)->close());
}

BENCHMARK(JoinToConfirmedPublication)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MouthToEar)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
