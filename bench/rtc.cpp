// WebRTC core: time from a new loopback pair to both sides connected, and the process CPU spent
// per second of a flowing Opus stream fed 10 ms at a time, one way and both ways.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <thread>

#include "rtc_binding/audio_source.h"
#include "rtc_binding/rtp_parameters.h"
#include "tests/rtc_binding/loopback.h"

namespace {

using namespace rtc_test;
namespace pc = rtc_binding::peer_connection;
namespace factory_ops = rtc_binding::peer_connection_factory;

double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void LoopbackTimeToConnected(benchmark::State& state) {
  auto factory = factory_ops::create_peer_connection_factory(false, true);
  for (auto _ : state) {
    Peer offerer, answerer;
    offerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
    answerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
    record_events(offerer);
    record_events(answerer);
    (void)pc::create_data_channel(offerer.pc, "chat", {});
    const auto begin = std::chrono::steady_clock::now();
    if (!negotiate(offerer, answerer)) return state.SkipWithError("did not connect");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
}
BENCHMARK(LoopbackTimeToConnected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Feeds a 440 Hz tone into a source 10 ms at a time, paced by the clock, until destroyed.
class PacedTone {
 public:
  explicit PacedTone(rtc_binding::AudioSource source)
      : thread_([source = std::move(source)](std::stop_token stop) {
          std::vector<int16_t> frame(480);
          size_t n = 0;
          auto next = std::chrono::steady_clock::now();
          while (!stop.stop_requested()) {
            for (auto& s : frame) s = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 440 * double(n++) / 48000));
            (void)rtc_binding::audio_source::capture_frame(source, {frame, 48000, 1, 480});
            next += 10ms;
            std::this_thread::sleep_until(next);
          }
        }) {}

 private:
  std::jthread thread_;
};

// Process CPU per wall second over the benchmark's iterations of one second each.
void measure_cpu_per_second(benchmark::State& state) {
  std::this_thread::sleep_for(500ms);  // let the encoder and the bandwidth estimate settle
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double cpu_begin = process_cpu_seconds();
    const auto wall_begin = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1s);
    cpu += process_cpu_seconds() - cpu_begin;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_begin).count();
  }
  state.counters["cpu_s_per_s"] = cpu / wall;
}

rtc_binding::AudioSource add_tone_sender(rtc_binding::PeerConnectionFactory& factory, Peer& peer) {
  auto source = *rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 0);
  auto track = factory_ops::create_audio_track(factory, "mic", source);
  (void)pc::add_transceiver(peer.pc, track, {rtc_binding::RtpTransceiverDirection::SendOnly, {"v"}, {}});
  return source;
}

// Two connections of one factory, each with the recorders of the loopback helpers.
struct LoopbackPair {
  rtc_binding::PeerConnectionFactory factory = factory_ops::create_peer_connection_factory(false, true);
  Peer offerer, answerer;
  LoopbackPair() {
    offerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
    answerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
    record_events(offerer);
    record_events(answerer);
  }
};

void OpusStreamCpuPerSecond(benchmark::State& state) {
  LoopbackPair pair;
  auto source = add_tone_sender(pair.factory, pair.offerer);
  if (!negotiate(pair.offerer, pair.answerer)) return state.SkipWithError("did not connect");
  PacedTone tone(source);
  measure_cpu_per_second(state);
}
BENCHMARK(OpusStreamCpuPerSecond)->Unit(benchmark::kMillisecond)->Iterations(5);

// A call both ways: each side sends its own tone and plays the other's. The goal: under 0.03.
void TwoWayCallCpuPerSecond(benchmark::State& state) {
  LoopbackPair pair;
  auto offerer_source = add_tone_sender(pair.factory, pair.offerer);
  if (!negotiate(pair.offerer, pair.answerer)) return state.SkipWithError("did not connect");
  auto answerer_source = add_tone_sender(pair.factory, pair.answerer);
  if (!negotiate(pair.answerer, pair.offerer)) return state.SkipWithError("did not renegotiate");
  PacedTone offerer_tone(offerer_source), answerer_tone(answerer_source);
  measure_cpu_per_second(state);
}
BENCHMARK(TwoWayCallCpuPerSecond)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
