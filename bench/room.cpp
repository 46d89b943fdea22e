// Our room client in the local media room: the time from connecting to the confirmed publication of
// the microphone track, and mouth-to-ear latency — from the first pushed frame of a tone that starts
// after silence to the moment a native-SDK listener hears it through the room. Medians of 20.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "room/room.h"
#include "rtc_binding/native/audio_source.h"
#include "tests/room/runner.h"
#include "tests/room/stand_room.h"
#include "tests/support/child_process.h"
#include "tests/support/tone_feeder.h"

namespace {

using namespace std::chrono_literals;
using quorin::room::LocalAudioTrack;
using room_test::next_record;
namespace factory_ops = quorin::rtc_binding::peer_connection_factory;
constexpr int kRounds = 20;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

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
      auto source = *quorin::rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 0);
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
  auto source = *quorin::rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 0);
  auto track = LocalAudioTrack::create(factory_ops::create_audio_track(stage.runner.factory, "mic", source));
  test_support::ToneFeeder tone(source, {.loud = false});  // a source without a queue: fed on a 10 ms clock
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
      tone.set_loud(true);
      const auto heard = next_record(listener, "onset", 5s);
      tone.set_loud(false);
      if (!heard) return state.SkipWithError("the listener did not hear an onset");
      const auto at = std::stoll((*heard)["onset"].get<std::string>());
      latencies.push_back(double(at - tone.onset_ns()) / 1e6);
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
