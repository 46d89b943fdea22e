// WebRTC core: time from a new loopback pair to both sides connected, and the process CPU spent
// per second of a flowing Opus stream, one way, both ways in one process and one participant's
// share of a two-way call (the other participant in a process of its own), with the context
// switches and the share of each thread group (counters "ms/s <threads>" and "cs/s <threads>").
// Run as root, every libwebrtc thread gets real-time scheduling, which a desktop user's process
// is refused; to measure what a user's call costs, run it without that right:
//   capsh --drop=cap_sys_nice -- -c build-bench/bench/bench_rtc
#include <benchmark/benchmark.h>

#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/message_channel.h"
#include "bench/other_side.h"
#include "bench/process_usage.h"
#include "bench/tone_second.h"

#include "rtc_binding/audio_source.h"
#include "rtc_binding/rtp_parameters.h"
#include "rtc_binding/stats_request.h"
#include "tests/rtc_binding/loopback.h"

namespace {

using namespace rtc_test;
namespace pc = quorin::rtc_binding::peer_connection;
namespace factory_ops = quorin::rtc_binding::peer_connection_factory;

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
// call's: each 20 ms it pushes two 10 ms frames of the 440 Hz test tone into each source (a source that
// queues, as the voice engine's does, hands its sinks 10 ms at a time at its own pace).
class PacedTones {
 public:
  explicit PacedTones(std::vector<quorin::rtc_binding::AudioSource> sources)
      : thread_([sources = std::move(sources)](std::stop_token stop) {
          const auto second = bench_tone::second_of_tone();
          size_t offset = 0;
          auto next = std::chrono::steady_clock::now();
          while (!stop.stop_requested()) {
            for (int frame = 0; frame < 2; ++frame) {
              const std::span<const int16_t> samples(second.data() + offset, 480);
              for (const auto& source : sources)
                (void)quorin::rtc_binding::audio_source::capture_frame(source, {samples, 48000, 1, 480});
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
  for (const auto& entry : *report) {
    const auto* in = std::get_if<quorin::rtc_binding::InboundRtpStats>(&entry);
    if (in && in->stream.kind == "audio") packets += static_cast<int64_t>(in->received.packets_received);
  }
  return packets;
}

// Process CPU per wall second in windows of one second once the call has settled, while each
// listener hears its stream.
void measure_cpu_per_second(benchmark::State& state, std::vector<Peer*> listeners) {
  bench_usage::measure_call(state, listeners.size(), [&](size_t n) { return audio_packets_received(*listeners[n]); });
}

quorin::rtc_binding::AudioSource add_tone_sender(quorin::rtc_binding::PeerConnectionFactory& factory, Peer& peer) {
  // As the voice engine makes its microphone source: 48 kHz mono, a 100 ms queue, no processing.
  auto source = *quorin::rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 100);
  auto track = factory_ops::create_audio_track(factory, "mic", source);
  (void)pc::add_transceiver(peer.pc, track, {quorin::rtc_binding::RtpTransceiverDirection::SendOnly, {"v"}, {}});
  return source;
}

// Two connections of one factory, each with the recorders of the loopback helpers.
struct LoopbackPair {
  Peer offerer, answerer;
  explicit LoopbackPair(quorin::rtc_binding::PeerConnectionFactory& factory) {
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

// One participant of a two-way call, the other in a process of its own (this program started again
// with kRemoteSideFlag), as a client meets its peer across the network: this process publishes on
// one connection and hears on another, and its figures are one client's share of the call.
constexpr char kRemoteSideFlag[] = "--remote-side-of-call";

// The connections of one side, by call leg: leg 0 carries the first side's tone to the second,
// leg 1 the second's to the first.
struct CallSide {
  quorin::rtc_binding::PeerConnectionFactory factory = factory_ops::create_peer_connection_factory(false, true);
  Peer publisher, listener;
  quorin::rtc_binding::AudioSource source;
  bool first;
  explicit CallSide(bool is_first) : first(is_first) {
    publisher.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
    listener.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
    record_events(publisher);
    record_events(listener);
    source = add_tone_sender(factory, publisher);
  }
  Peer& leg(int n) { return (n == 0) == first ? publisher : listener; }
};

bool offer_over(bench_channel::Channel& channel, Peer& offerer) {
  namespace jsep = quorin::rtc_binding::jsep;
  auto offer = pc::create_offer(offerer.pc, {}).get();
  if (!offer || !channel.send("offer", jsep::session_description_to_string(*offer))) return false;
  if (!pc::set_local_description(offerer.pc, std::move(*offer)).get()) return false;
  auto answer_text = channel.receive_kind("answer", 10s);
  if (!answer_text) return false;
  auto answer = jsep::create_session_description(quorin::rtc_binding::SdpType::Answer, *answer_text);
  return answer && pc::set_remote_description(offerer.pc, std::move(*answer)).get();
}

bool answer_over(bench_channel::Channel& channel, Peer& answerer) {
  namespace jsep = quorin::rtc_binding::jsep;
  auto offer_text = channel.receive_kind("offer", 10s);
  if (!offer_text) return false;
  auto offer = jsep::create_session_description(quorin::rtc_binding::SdpType::Offer, *offer_text);
  if (!offer || !pc::set_remote_description(answerer.pc, std::move(*offer)).get()) return false;
  auto answer = pc::create_answer(answerer.pc, {}).get();
  if (!answer || !channel.send("answer", jsep::session_description_to_string(*answer))) return false;
  return pc::set_local_description(answerer.pc, std::move(*answer)).get().has_value();
}

// Offers and answers both legs, then trades candidates until both sides are connected.
bool connect_over(bench_channel::Channel& channel, CallSide& side) {
  const bool negotiated = side.first ? offer_over(channel, side.leg(0)) && answer_over(channel, side.leg(1))
                                     : answer_over(channel, side.leg(0)) && offer_over(channel, side.leg(1));
  if (!negotiated) return false;
  size_t sent[2] = {0, 0};
  bool told = false, other_connected = false;
  for (const auto deadline = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < deadline;) {
    for (int leg = 0; leg < 2; ++leg) {
      const auto gathered = side.leg(leg).candidates.items();
      for (; sent[leg] < gathered.size(); ++sent[leg]) {
        const auto& candidate = gathered[sent[leg]];
        channel.send("candidate", std::to_string(leg) + "\n" + candidate.mid + "\n" +
                                      std::to_string(candidate.mline_index) + "\n" + candidate.sdp);
      }
    }
    while (auto message = channel.receive(0ms)) {
      if (message->kind == "connected") other_connected = true;
      if (message->kind != "candidate") continue;
      std::istringstream fields(message->text);
      std::string leg, mid, mline, sdp;
      std::getline(fields, leg);
      std::getline(fields, mid);
      std::getline(fields, mline);
      std::getline(fields, sdp, '\0');
      auto parsed = quorin::rtc_binding::jsep::create_ice_candidate_checked(mid, std::stoi(mline), sdp);
      if (!parsed || !pc::add_ice_candidate(side.leg(std::stoi(leg)).pc, std::move(*parsed)).get()) return false;
    }
    const auto connected = [](Peer& peer) {
      return pc::connection_state(peer.pc) == quorin::rtc_binding::PeerConnectionState::Connected;
    };
    if (!told && connected(side.publisher) && connected(side.listener)) told = channel.send("connected");
    if (told && other_connected) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// The other participant: connects, plays its tone and answers how much it has heard until the
// measuring side goes.
int run_remote_side(int fd) {
  bench_channel::Channel channel(fd);
  CallSide side(false);
  if (!connect_over(channel, side)) return 1;
  PacedTones tone({side.source});
  bench_other_side::answer_heard_until_gone(channel, [&] { return audio_packets_received(side.listener); });
  return 0;
}

void OneSideOfTwoWayCallCpuPerSecond(benchmark::State& state) {
  auto other = bench_other_side::OtherSide::start(kRemoteSideFlag);
  if (!other) return state.SkipWithError("the other side did not start");
  auto& channel = other->channel();
  CallSide side(true);
  if (!connect_over(channel, side)) return state.SkipWithError("did not connect");
  PacedTones tone({side.source});
  bench_usage::measure_call(state, 2, [&](size_t n) {
    return n == 0 ? audio_packets_received(side.listener) : bench_other_side::heard_there(channel);
  });
}
BENCHMARK(OneSideOfTwoWayCallCpuPerSecond)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == kRemoteSideFlag) return run_remote_side(std::stoi(argv[2]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
