// WebRTC core: time from a new loopback pair to both sides connected, and the process CPU spent
// per second of a flowing Opus stream, one way and both ways, with the context switches and the
// share of each thread group (counters "ms/s <threads>" and "cs/s <threads>"). Run as root, every
// libwebrtc thread gets real-time scheduling, which a desktop user's process is refused; to
// measure what a user's call costs, run it without that right:
//   capsh --drop=cap_sys_nice -- -c build-bench/bench/bench_rtc
#include <benchmark/benchmark.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_usage.h"

#include "rtc_binding/audio_source.h"
#include "rtc_binding/rtp_parameters.h"
#include "rtc_binding/stats_request.h"
#include "tests/rtc_binding/loopback.h"

namespace {

using namespace rtc_test;
namespace pc = rtc_binding::peer_connection;
namespace factory_ops = rtc_binding::peer_connection_factory;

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

// One thread feeds every sender its tone, so that the benchmark's own wake-ups stay few beside the
// call's: each 20 ms it pushes two 10 ms frames of a 440 Hz tone into each source (a source that
// queues, as the voice engine's does, hands its sinks 10 ms at a time at its own pace).
class PacedTones {
 public:
  explicit PacedTones(std::vector<rtc_binding::AudioSource> sources)
      : thread_([sources = std::move(sources)](std::stop_token stop) {
          // 440 Hz fits a second at 48 kHz exactly, so one second of samples repeats seamlessly.
          std::vector<int16_t> second(48000);
          for (size_t n = 0; n < second.size(); ++n) {
            second[n] = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 440 * double(n) / 48000));
          }
          size_t offset = 0;
          auto next = std::chrono::steady_clock::now();
          while (!stop.stop_requested()) {
            for (int frame = 0; frame < 2; ++frame) {
              const std::span<const int16_t> samples(second.data() + offset, 480);
              for (const auto& source : sources)
                (void)rtc_binding::audio_source::capture_frame(source, {samples, 48000, 1, 480});
              offset = (offset + 480) % second.size();
            }
            next += 20ms;
            std::this_thread::sleep_until(next);
          }
        }) {}

 private:
  std::jthread thread_;
};

// Audio packets received so far by a connection, from its statistics.
int64_t audio_packets_received(Peer& peer) {
  auto report = pc::get_stats(peer.pc).get();
  if (!report) return 0;
  int64_t packets = 0;
  for (const auto& entry : nlohmann::json::parse(*report)) {
    if (entry.value("type", "") == "inbound-rtp" && entry.value("kind", "") == "audio") {
      packets += entry.value("packetsReceived", int64_t{0});
    }
  }
  return packets;
}

// Process CPU per wall second in windows of one second once the call has settled, while each
// listener hears its stream.
void measure_cpu_per_second(benchmark::State& state, std::vector<Peer*> listeners) {
  bench_usage::measure_call(state, listeners.size(), [&](size_t n) { return audio_packets_received(*listeners[n]); });
}

rtc_binding::AudioSource add_tone_sender(rtc_binding::PeerConnectionFactory& factory, Peer& peer) {
  // As the voice engine makes its microphone source: 48 kHz mono, a 100 ms queue, no processing.
  auto source = *rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 100);
  auto track = factory_ops::create_audio_track(factory, "mic", source);
  (void)pc::add_transceiver(peer.pc, track, {rtc_binding::RtpTransceiverDirection::SendOnly, {"v"}, {}});
  return source;
}

// Two connections of one factory, each with the recorders of the loopback helpers.
struct LoopbackPair {
  Peer offerer, answerer;
  explicit LoopbackPair(rtc_binding::PeerConnectionFactory& factory) {
    offerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
    answerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
    record_events(offerer);
    record_events(answerer);
  }
};

void OpusStreamCpuPerSecond(benchmark::State& state) {
  auto factory = factory_ops::create_peer_connection_factory(false, true);
  LoopbackPair pair(factory);
  auto source = add_tone_sender(factory, pair.offerer);
  if (!negotiate(pair.offerer, pair.answerer)) return state.SkipWithError("did not connect");
  PacedTones tone({source});
  measure_cpu_per_second(state, {&pair.answerer});
}
BENCHMARK(OpusStreamCpuPerSecond)->Unit(benchmark::kMillisecond)->Iterations(7);

// A call both ways as the media room carries it: each side publishes its tone on a connection of
// its own and hears the other's on another, so two one-way pairs of one factory. The goal: under
// 0.03. Read it beside bench_wake_cost, run in the same minute: the same wake-ups and datagrams
// without libwebrtc, which is what this machine charges any call of this shape.
void TwoWayCallCpuPerSecond(benchmark::State& state) {
  auto factory = factory_ops::create_peer_connection_factory(false, true);
  LoopbackPair first_to_second(factory), second_to_first(factory);
  auto first_source = add_tone_sender(factory, first_to_second.offerer);
  auto second_source = add_tone_sender(factory, second_to_first.offerer);
  if (!negotiate(first_to_second.offerer, first_to_second.answerer) ||
      !negotiate(second_to_first.offerer, second_to_first.answerer)) {
    return state.SkipWithError("did not connect");
  }
  PacedTones tones({first_source, second_source});
  measure_cpu_per_second(state, {&first_to_second.answerer, &second_to_first.answerer});
}
BENCHMARK(TwoWayCallCpuPerSecond)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
