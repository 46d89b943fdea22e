/*
 * Drives a MicChain from two sides: frames that Rig hands in with a processing witness, and poll
 * calls that take counters and return events. What the sides have in common sits behind shared():
 * the published request, the failure state and the counts. A chain from MicChain::start owns the
 * processing and applies a frame when its witness matches the request; the plain constructor makes
 * a chain that does not own it. Gate memories are kept outside the chain and found by key, so
 * tests that learn a gate need keys of their own.
 */
#include "src/native_dsp/mic_chain.h"

#include <gtest/gtest.h>

#include <thread>

#include "src/native_dsp/mic_memories.h"
#include "tests/native_dsp/chain_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_deepfilter.h"

namespace {

using quorin::native_dsp::MicChain;
using quorin::native_dsp::MicSettings;
using quorin_test::counters;
using quorin_test::of_kind;
using quorin_test::Rig;
using quorin_test::settings_with;

constexpr auto kEndpoint = "{0.0.1.00000000}.{6d4a2c1e-0000-4000-8000-00000000a001}";

TEST(MicChain, ClampsSettings) {
  struct Case {
    double boost, gate, boost_out, gate_out;
  };
  // Boost is held to 1.0..2.0 and the gate to -60..-42 dB. Values that are not finite become 1.0
  // and -45 instead of the nearest end: INFINITY gives a boost of 1.0, not 2.0.
  for (const auto& c : {Case{5.0, -80, 2.0, -60}, Case{0.5, -10, 1.0, -42}, Case{NAN, NAN, 1.0, -45},
                        Case{INFINITY, -INFINITY, 1.0, -45}, Case{1.5, -50, 1.5, -50}}) {
    MicSettings s;
    s.boost = c.boost;
    s.gate_db = c.gate;
    const auto out = quorin::native_dsp::clamp_settings(s);
    EXPECT_EQ(out.boost, c.boost_out) << c.boost;
    EXPECT_EQ(out.gate_db, c.gate_out) << c.gate;
  }
}

TEST(MicChain, ProcessingRequestBits) {
  struct Case {
    bool ec, ns, agc, denoise, native;
    std::uint32_t bits, after_failure;
  };
  // Bit 1 follows ec and bit 4 follows agc. Bit 2 needs ns without denoise, and bit 8 needs a
  // native chain with agc. The first row gives 1 + 4 + 8 = 13; after a failure bit 8 goes and bit
  // 2 follows ns alone, so it becomes 1 + 2 + 4 = 7.
  for (const auto& c : {Case{true, true, true, true, true, 13, 7}, Case{true, true, true, false, true, 15, 7},
                        Case{true, true, true, true, false, 5, 7}, Case{false, true, false, true, true, 0, 2},
                        Case{true, false, false, false, true, 1, 1}}) {
    MicSettings s;
    s.echo_cancellation = c.ec;
    s.noise_suppression = c.ns;
    s.auto_gain_control = c.agc;
    s.denoise = c.denoise;
    auto chain = c.native ? MicChain::start(s, "") : std::make_unique<MicChain>(s, "");
    EXPECT_EQ(chain->request_bits(), c.bits);
    EXPECT_EQ(chain->shared()->request.bits, c.bits);
    chain->shared()->fail();
    chain->confirm_apm_request();  // republishes the reduced request; without a probe it is not confirmed
    EXPECT_EQ(chain->shared()->request.bits, c.after_failure);
  }
}

// No frame is processed until the witness confirms exactly the current request.
TEST(MicChain, AdmitsOnlyFramesWhoseWitnessMatchesTheRequest) {
  Rig rig(MicChain::start(settings_with(false), kEndpoint));
  auto unchanged = [&](std::optional<quorin::rtc_glue::ProcessingWitness> w) {
    // frame() moves rig.t on, so it is put back to let tone() rebuild the very samples that went
    // in.
    const auto t = rig.t;
    auto out = rig.frame(w);
    rig.t = t;
    return out == rig.tone(0.1);
  };
  EXPECT_TRUE(unchanged(std::nullopt));
  // Each block up to the status check starts from a matching witness and spoils one field, so a
  // refusal can be pinned on that field.
  auto w = rig.witness();
  w.request_generation += 1;
  EXPECT_TRUE(unchanged(w));
  w = rig.witness();
  w.request_bits ^= 2;
  EXPECT_TRUE(unchanged(w));
  w = rig.witness();
  w.config_sequence = 3;
  EXPECT_TRUE(unchanged(w));
  w = rig.witness();
  w.runtime_probe += 8;
  EXPECT_TRUE(unchanged(w));
  w = rig.witness();
  w.instance_id = 0;
  EXPECT_TRUE(unchanged(w));
  EXPECT_FALSE(rig.chain->applied_status());

  EXPECT_FALSE(unchanged(rig.witness()));
  EXPECT_TRUE(rig.chain->applied_status());
  w = rig.witness();
  w.frame_sequence = 1;  // not newer than the last one applied
  EXPECT_TRUE(unchanged(w));
  rig.probe->destroyed = true;
  EXPECT_TRUE(unchanged(rig.witness()));
}

// The false argument builds the rig without a probe. The owning chain has nothing to confirm its
// request, so applied_status stays empty after three frames; the plain chain applies them without
// a witness.
TEST(MicChain, WithoutAProbeOnlyAChainThatDoesNotOwnProcessingRunsWithoutAWitness) {
  Rig owned(MicChain::start(settings_with(false), ""), false);
  Rig plain(std::make_unique<MicChain>(settings_with(false), ""), false);
  for (auto* rig : {&owned, &plain}) {
    for (int i = 0; i < 3; ++i) rig->frame(std::nullopt);
  }
  EXPECT_FALSE(owned.chain->applied_status());
  EXPECT_TRUE(plain.chain->applied_status());
}

TEST(MicChain, ThirtyUnstableFramesFailTheChainWithConfigUnstable) {
  Rig rig(MicChain::start(settings_with(true), kEndpoint));
  // Unstable frames count as a run, and the chain fails on the 30th in a row: 29, one stable frame
  // and 29 more make 58 unstable frames without a failure.
  for (int i = 0; i < 29; ++i) rig.frame(rig.witness(false));
  EXPECT_FALSE(rig.chain->shared()->failed);
  rig.admitted_frame();  // a stable frame starts the count again
  for (int i = 0; i < 29; ++i) rig.frame(rig.witness(false));
  EXPECT_FALSE(rig.chain->shared()->failed);
  // Thirty frames whose bits differ but whose configuration is stable never fail the chain.
  for (int i = 0; i < 30; ++i) {
    auto w = rig.witness();
    w.request_bits ^= 1;
    rig.frame(w);
  }
  EXPECT_FALSE(rig.chain->shared()->failed);
  for (int i = 0; i < 30; ++i) rig.frame(rig.witness(false));
  EXPECT_TRUE(rig.chain->shared()->failed);
  EXPECT_EQ(rig.chain->shared()->failure_code, quorin::native_dsp::kConfigUnstable);

  // The first poll's events are overwritten: the failure is expected from the second poll, and the
  // third must not repeat it.
  auto failed = of_kind<quorin::native_dsp::FailedEvent>(rig.chain->poll(quorin::native_dsp::Clock::now(), counters()));
  failed = of_kind<quorin::native_dsp::FailedEvent>(rig.chain->poll(quorin::native_dsp::Clock::now(), counters()));
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].reason, "config-unstable");
  EXPECT_TRUE(
      of_kind<quorin::native_dsp::FailedEvent>(rig.chain->poll(quorin::native_dsp::Clock::now(), counters())).empty());
  rig.chain->confirm_apm_request();
  EXPECT_EQ(rig.chain->shared()->request.bits, 7u) << "noise suppression and gain go back to the built-in module";
  // A failed chain passes live audio through untouched.
  const auto t = rig.t;
  const auto out = rig.admitted_frame();
  rig.t = t;
  EXPECT_EQ(out, rig.tone(0.1));
}

TEST(MicChain, WrongRateFramesPassThroughAndARunOfThemFailsTheChain) {
  Rig rig(MicChain::start(settings_with(true), kEndpoint));
  rig.chain->poll(quorin::native_dsp::Clock::now(), counters());
  rig.chain->poll(quorin::native_dsp::Clock::now(), counters());  // first check
  for (int i = 0; i < 6; ++i) {
    const auto t = rig.t;
    const auto out = rig.frame(rig.witness(), 0.1, 44100);
    rig.t = t;
    EXPECT_EQ(out, rig.tone(0.1, 44100));
  }
  EXPECT_EQ(rig.chain->shared()->wrong_rate_frames, 6u);
  rig.chain->poll(quorin::native_dsp::Clock::now(), counters());
  const auto failed =
      of_kind<quorin::native_dsp::FailedEvent>(rig.chain->poll(quorin::native_dsp::Clock::now(), counters()));
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].reason, "rate:44100");
}

TEST(MicChain, SilencedMicrophoneIsZeroedAndItsMetersReadZeroOnce) {
  Rig rig(MicChain::start(settings_with(true), kEndpoint));
  rig.chain->set_meter_every(4);
  rig.admitted_frame();
  std::vector<quorin::native_dsp::MeterEvent> meters;
  for (int p = 0; p < 4; ++p) {
    for (auto& e :
         of_kind<quorin::native_dsp::MeterEvent>(rig.chain->poll(quorin::native_dsp::Clock::now(), counters())))
      meters.push_back(e);
  }
  ASSERT_EQ(meters.size(), 1u);
  EXPECT_GT(meters[0].peak_in, 0.05);
  EXPECT_EQ(meters[0].rate, 48000u);
  EXPECT_EQ(meters[0].active, 1);

  rig.chain->set_capture(true, true);
  meters.clear();
  for (int p = 0; p < 12; ++p) {
    const auto out = rig.admitted_frame();
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
    for (auto& e :
         of_kind<quorin::native_dsp::MeterEvent>(rig.chain->poll(quorin::native_dsp::Clock::now(), counters())))
      meters.push_back(e);
  }
  ASSERT_EQ(meters.size(), 1u) << "a run of all-zero meters is sent once";
  EXPECT_EQ(meters[0].peak_in, 0.0);
  EXPECT_EQ(meters[0].level, 0.0);
}

TEST(MicChain, OverloadAndStallAreReportedOnce) {
  auto chain = MicChain::start(settings_with(true), kEndpoint);
  std::vector<quorin::native_dsp::MicEvent> events;
  for (int p = 0; p < 12; ++p) {
    // The peak is 6,000,000 ns, or 6 ms, in all twelve polls, yet the lasting overload gives one
    // event.
    for (auto& e : chain->poll(quorin::native_dsp::Clock::now(), counters(0, 6'000'000))) events.push_back(e);
  }
  EXPECT_EQ(of_kind<quorin::native_dsp::OverloadEvent>(events).size(), 1u);

  chain->install_capture_post_processor();  // installed, but the module's frames never reach it
  events.clear();
  for (int p = 0; p < 12; ++p) {
    // The module's frame count climbs from 100 to 1200 while the post-processor sees no frame;
    // that mismatch is what counts as a stall.
    for (auto& e : chain->poll(quorin::native_dsp::Clock::now(), counters(100u * (p + 1)))) events.push_back(e);
  }
  const auto failed = of_kind<quorin::native_dsp::FailedEvent>(events);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].reason, "stalled");
}

TEST(MicChain, UninstallingAnOlderChainLeavesTheNewerOneInstalled) {
  auto older = std::make_unique<MicChain>(settings_with(false), "");
  auto newer = std::make_unique<MicChain>(settings_with(false), "");
  older->install_capture_post_processor();
  newer->install_capture_post_processor();
  EXPECT_EQ(quorin::native_dsp::installed_post_processor(), newer->install_id());
  // Destroying a chain uninstalls it only if its own install id is still the current one; without
  // that condition, dropping the old chain would take out the new one.
  older.reset();
  EXPECT_EQ(quorin::native_dsp::installed_post_processor(), newer->install_id());
  newer.reset();
  EXPECT_EQ(quorin::native_dsp::installed_post_processor(), 0u);
}

TEST(MicChain, ASecondProbeFailsTheChainAndTheFirstStays) {
  auto chain = std::make_unique<MicChain>(settings_with(false), "");
  auto probe = std::make_shared<quorin::rtc_glue::RuntimeLifetimeProbe>();
  chain->bind_runtime_probe(probe);
  EXPECT_FALSE(chain->shared()->failed);
  // The same probe object is bound again: the second call is what fails the chain, not a different
  // probe.
  chain->bind_runtime_probe(probe);
  EXPECT_TRUE(chain->shared()->failed);
  EXPECT_EQ(chain->shared()->probe, probe);
}

TEST(MicChain, DeviceChanges) {
  auto chain = MicChain::start(settings_with(true), kEndpoint);
  const auto request = [&] { return chain->shared()->request; };
  const auto before = request();
  EXPECT_TRUE(chain->set_device(kEndpoint).empty());
  EXPECT_EQ(request().sequence, before.sequence);

  // Set by hand because begin_device_switch would draw a new request id, and the id is checked
  // below to stay the same.
  chain->shared()->switching = true;
  const auto events = chain->reopen_device(kEndpoint, {});
  EXPECT_EQ(of_kind<quorin::native_dsp::GateEvent>(events).size(), 1u);
  EXPECT_FALSE(chain->shared()->switching);
  EXPECT_GT(request().gain_generation, before.gain_generation);
  EXPECT_GT(request().rnnoise_generation, before.rnnoise_generation);
  EXPECT_GT(request().device_generation, before.device_generation);
  EXPECT_EQ(request().request_id, before.request_id);

  EXPECT_EQ(of_kind<quorin::native_dsp::GateEvent>(chain->set_device("Mic (USB)")).size(), 1u);
  EXPECT_NE(request().request_id, before.request_id);
}

TEST(MicChain, ARestartOfTheDeviceInUseBeginsWithANewGeneration) {
  auto chain = MicChain::start(settings_with(true), kEndpoint);
  const auto before = chain->shared()->request;
  chain->begin_device_switch();
  const auto switching = chain->shared()->request;
  EXPECT_NE(switching.request_id, before.request_id);
  EXPECT_GT(switching.sequence, before.sequence) << "published before the device module is touched";
  EXPECT_EQ(of_kind<quorin::native_dsp::GateEvent>(chain->reopen_device(kEndpoint, {})).size(), 1u);
  EXPECT_EQ(chain->shared()->request.request_id, switching.request_id) << "the same device draws no second one";
}

TEST(MicMemories, NoiseFloorAndTheAdaptiveGate) {
  EXPECT_FALSE(quorin::native_dsp::noise_floor({}));
  EXPECT_EQ(quorin::native_dsp::noise_floor({-70.0}), -70.0);
  EXPECT_EQ(quorin::native_dsp::noise_floor(std::vector<double>(80, -70.0)), -70.0);
  // 60 levels at -70 and 20 at -30 have a plain mean of -60; the expected -70 shows that the loud
  // quarter does not pull the floor up.
  std::vector<double> mixed(60, -70.0);
  mixed.insert(mixed.end(), 20, -30.0);  // speech far above the floor is left out
  EXPECT_EQ(quorin::native_dsp::noise_floor(mixed), -70.0);

  struct Case {
    double level, open, close;
  };
  // The opening thresholds lie at the two ends of the -60..-42 range that clamp_settings also
  // keeps. The closing level is not a fixed step below: 3 dB for the quiet floor, 2 dB for the
  // loud one.
  for (const auto& c : {Case{-70, -60, -63}, Case{-50, -42, -44}}) {
    auto settings = settings_with(false);
    // The level goes into the id because gates are remembered per key; with one id the second case
    // could start from the first one's floor.
    Rig rig(MicChain::start(settings, std::string("{0.0.1.1}.{gate ") + std::to_string(c.level) + "}"));
    std::vector<quorin::native_dsp::GateEvent> gates;
    for (int p = 1; p <= 400; ++p) {
      // A sine's RMS is its amplitude over sqrt(2), so the factor makes the RMS hit the wanted
      // level: -50 dB gives 0.00316 * 1.414 = 0.00447.
      rig.admitted_frame(std::pow(10.0, c.level / 20.0) * std::sqrt(2.0));
      for (auto& e :
           of_kind<quorin::native_dsp::GateEvent>(rig.chain->poll(quorin::native_dsp::Clock::now(), counters())))
        gates.push_back(e);
    }
    ASSERT_EQ(rig.chain->level_history().size(), 80u);
    EXPECT_NEAR(*quorin::native_dsp::noise_floor(rig.chain->level_history()), c.level, 0.1);
    EXPECT_NEAR(rig.chain->gate_open_db(), c.open, 0.1) << c.level;
    EXPECT_NEAR(rig.chain->gate_close_db(), c.close, 0.2) << c.level;
    ASSERT_FALSE(gates.empty());
    EXPECT_NEAR(gates.back().open_db, c.open, 0.1);
    EXPECT_EQ(gates.back().has_floor, 1u);
    EXPECT_EQ(rig.chain->shared()->request.gate_threshold_db, rig.chain->gate_open_db());
  }
}

TEST(MicMemories, EndpointIdsAndGateKeys) {
  EXPECT_TRUE(quorin::native_dsp::is_endpoint_id("{0.0.1.00000000}.{abc}"));
  // In order: a plain name, an empty one, no dot between the groups, a control character, and a
  // missing last brace.
  for (const char* id : {"Mic (USB)", "", "{0.0.1.00000000}{abc}", "{0.0.1.0000\x01}.{abc}", "{a}.{b"}) {
    EXPECT_FALSE(quorin::native_dsp::is_endpoint_id(id)) << id;
  }
  // The shape is right, but at 1026 characters the id is over the length limit.
  EXPECT_FALSE(quorin::native_dsp::is_endpoint_id(std::string("{a}.{") + std::string(1020, 'x') + "}"));

  for (int k = 0; k < 40; ++k) {
    // The times follow k, so the oldest entries go first: of 40 stored, 32 are kept, which leaves
    // 8 to 39.
    quorin::native_dsp::store_gate("eviction " + std::to_string(k),
                                   {{-70.0}, -60, true, false, quorin::native_dsp::Clock::now()});
  }
  for (int k = 0; k < 40; ++k) {
    EXPECT_EQ(quorin::native_dsp::find_gate("eviction " + std::to_string(k)).has_value(), k >= 8) << k;
  }

  auto plain = std::make_unique<MicChain>(settings_with(true), "");
  // The key names the device and the denoiser and marks an owning chain, so a floor learned in one
  // setup is not taken up in another.
  EXPECT_EQ(plain->gate_key(), "default|rnn");
  auto owned = MicChain::start(settings_with(false), kEndpoint);
  EXPECT_EQ(owned->gate_key(), std::string("native-owned-v1|") + kEndpoint + "|raw|true");
}

TEST(MicChain, ABusyRequestLockPassesTheFrameThroughAndAGapIsCounted) {
  Rig rig(MicChain::start(settings_with(false), kEndpoint));
  rig.admitted_frame();
  {
    // The lock is held until the frame has returned, so a frame that waited for it would hang the
    // test.
    std::lock_guard e(rig.chain->shared()->request_lock);
    const auto t = rig.t;
    const auto out = rig.frame(std::nullopt);
    rig.t = t;
    EXPECT_EQ(out, rig.tone(0.1)) << "passed through while the session holds the request";
  }
  rig.admitted_frame();
  // A frame passed through because of a busy lock is no gap; a gap is a long real-time pause
  // between frames, like the 250 ms below.
  EXPECT_EQ(rig.chain->shared()->gaps, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  rig.admitted_frame();
  EXPECT_EQ(rig.chain->shared()->gaps, 1u);
}

TEST(MicChain, StatisticsLineEveryTenSeconds) {
  quorin::testing::LogCapture log("app_lib::native_dsp");
  quorin::log::to("app_lib::native_dsp")->set_level(spdlog::level::info);
  auto chain = MicChain::start(settings_with(true), kEndpoint);
  const auto start = quorin::native_dsp::Clock::now();
  // Poll times are start plus a made-up offset, so ten seconds pass without waiting.
  auto at = [&](int seconds, std::uint64_t frames, std::uint64_t post_ns, std::uint64_t post_max) {
    auto c = counters(frames, post_max);
    c.post_processing_ns = post_ns;
    c.processing_ns = 2 * post_ns;
    chain->poll(start + std::chrono::seconds(seconds), c);
  };
  at(0, 0, 0, 0);
  at(5, 500, 25'000'000, 90'000);
  // This poll brings the line. Over 1000 frames, 50,000,000 ns make 50 µs a frame for the chain,
  // and processing_ns, twice as much, makes 100 µs; the peak of 120,000 ns prints as 120.
  at(10, 1000, 50'000'000, 120'000);
  std::vector<std::string> lines;
  for (const auto& line : log.lines()) {
    if (line.find("[натив-голос] микрофон") == 0) lines.push_back(line.substr(0, line.find_last_not_of('\n') + 1));
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "[натив-голос] микрофон 48000 Гц (APM 48000 Гц): цепочка 50 мкс/кадр (пик 120), APM 100 мкс (пик 0); "
            "шумодав true (RNNoise), гейт авто -60.0 дБ, фон None, разрывов 0, чужих кадров 0");
  quorin::log::to("app_lib::native_dsp")->set_level(spdlog::level::warn);
}

}  // namespace
