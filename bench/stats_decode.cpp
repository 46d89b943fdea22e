// Decoding a real statistics report into typed records against a bare JSON parse of the same text,
// in the same run: the strict reader must cost at most 1.5 times the bare parse. The report is a
// live one, taken from a loopback call with Opus and a data channel.
#include <benchmark/benchmark.h>

#include <future>
#include "base/json.h"
#include <string>
#include <thread>

#include "rtc_binding/audio_source.h"
#include "rtc_binding/native/core.h"
#include "rtc_binding/native/stats_decoder.h"
#include "rtc_binding/stats_request.h"
#include "rtc_glue/src/ffi.h"
#include "tests/rtc_binding/loopback.h"
#include "tests/support/tone_feeder.h"

namespace {

using namespace rtc_test;
namespace rb = quorin::rtc_binding;
namespace factory_ops = rb::peer_connection_factory;

using ReportPromise = std::shared_ptr<std::promise<std::string>>;

// The report exactly as the glue hands it over, before any decoding.
std::string raw_report(const rb::PeerConnection& pc) {
  auto promise = std::make_shared<std::promise<std::string>>();
  auto text = promise->get_future();
  quorin::rtc_bridge::peer_connection::ffi::get_stats(
      *pc.handle, rb::native::make_peer_context(promise),
      [](quorin::rtc_glue::PeerContext context, std::string report) noexcept {
        rb::native::take_context<ReportPromise>(std::move(context))->set_value(std::move(report));
      });
  return text.get();
}

const std::string& live_report() {
  static const std::string report = [] {
    auto factory = factory_ops::create_peer_connection_factory(false, false);
    Peer offerer, answerer;
    offerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
    answerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
    record_events(offerer);
    record_events(answerer);
    auto source = *rb::audio_source::new_audio_track_source({}, 48000, 1, 100);
    (void)rb::peer_connection::add_transceiver(offerer.pc, factory_ops::create_audio_track(factory, "mic", source),
                                               {rb::RtpTransceiverDirection::SendRecv, {"v"}, {}});
    (void)rb::peer_connection::create_data_channel(offerer.pc, "chat", {});
    if (!negotiate(offerer, answerer)) return std::string();
    test_support::ToneFeeder tone(source);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return raw_report(answerer.pc);
  }();
  return report;
}

void DecodeRealReport(benchmark::State& state) {
  const auto& text = live_report();
  if (!rb::native::stats_request::parse_report(text)) return state.SkipWithError("the live report was refused");
  for (auto _ : state) benchmark::DoNotOptimize(rb::native::stats_request::parse_report(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(DecodeRealReport)->Unit(benchmark::kMicrosecond);

void BareJsonParseOfTheSameReport(benchmark::State& state) {
  const auto& text = live_report();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BareJsonParseOfTheSameReport)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
