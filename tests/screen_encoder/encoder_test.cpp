#include "scripted_fixture.h"
#include "src/screen_encoder/properties.h"

namespace quorin::screen_encoder::testing {
namespace {

namespace p = h264::property;

using EncoderCreation = VirtualClock;

const EncoderParams k720{1280, 720, 30, 2'500'000};

TEST_F(EncoderCreation, RefusalsNameTheirCandidates) {
  auto sync = script("a");
  sync->synchronous = true;
  auto broken = script("b");
  broken->activation_error = "E_FAIL";
  auto none = adapter_of({});
  EXPECT_EQ(create_encoder(*none, k720).error(), "у видеокарты нет аппаратного кодировщика H.264");
  auto one = adapter_of({sync});
  EXPECT_EQ(create_encoder(*one, k720).error(),
            "ни один кодировщик не поднялся — a: не асинхронный — аппаратным такой не бывает");
  auto two = adapter_of({sync, broken});
  EXPECT_EQ(create_encoder(*two, k720).error(),
            "ни один кодировщик не поднялся — a: не асинхронный — аппаратным такой не бывает; b: не создан: E_FAIL");
  EXPECT_TRUE(sync->shut_down);
  EXPECT_TRUE(broken->shut_down);
}

TEST_F(EncoderCreation, OddSizesFailBeforeAnyCall) {
  auto s = script();
  auto adapter = adapter_of({s});
  EXPECT_EQ(create_encoder(*adapter, {1920, 1081, 30, 2'000'000}).error(), "размер 1920×1081 не годится для NV12");
  EXPECT_EQ(create_encoder(*adapter, {0, 720, 30, 2'000'000}).error(), "размер 0×720 не годится для NV12");
  EXPECT_TRUE(s->calls.empty());
}

TEST_F(EncoderCreation, RefusedConstrainedBaselineRetriesBaseline) {
  auto s = script();
  s->refuses_constrained_baseline = true;
  auto adapter = adapter_of({s});
  auto encoder = create_encoder(*adapter, k720);
  ASSERT_TRUE(encoder) << encoder.error();
  EXPECT_EQ(count_calls(*s, "output profile 256"), 1u);
  EXPECT_EQ(count_calls(*s, "output profile 66"), 1u);
  s->refuses_baseline = true;
  EXPECT_EQ(create_encoder(*adapter, k720).error(),
            "ни один кодировщик не поднялся — a: тип выхода не принят: MF_E_INVALIDMEDIATYPE");
}

TEST_F(EncoderCreation, UnnamedCandidateAndStartOfStream) {
  auto s = script();
  s->name.reset();
  s->activation_error = "E_FAIL";
  auto adapter = adapter_of({s});
  EXPECT_EQ(create_encoder(*adapter, k720).error(), "ни один кодировщик не поднялся — без имени: не создан: E_FAIL");
  auto good = script("b");
  auto working = adapter_of({good});
  auto encoder = create_encoder(*working, k720);
  ASSERT_TRUE(encoder);
  EXPECT_EQ((*encoder)->vbv_bits, 125'000u);
  EXPECT_EQ((*encoder)->output_buffer_size, kMinOutputBuffer);
  ASSERT_TRUE(collect_output(**encoder));
  EXPECT_EQ((*encoder)->input_credits, 2u);
}

TEST_F(EncoderCreation, BitratesAreHeldToTheirRangeAndRepeatsMakeNoCall) {
  auto s = script();
  auto adapter = adapter_of({s});
  auto encoder = create_encoder(*adapter, k720);
  ASSERT_TRUE(encoder);
  ScreenEncoder& e = **encoder;
  const std::size_t before = s->calls.size();
  ASSERT_TRUE(set_bitrate(e, 100'000, 100'000));
  EXPECT_EQ(e.params.bitrate, 150'000u);
  EXPECT_EQ(e.vbv_bits, 7'500u);
  ASSERT_TRUE(set_bitrate(e, 80'000'000, 80'000'000));
  EXPECT_EQ(e.params.bitrate, 50'000'000u);
  EXPECT_EQ(e.vbv_bits, 2'500'000u);
  const std::vector<std::string> made(s->calls.begin() + static_cast<std::ptrdiff_t>(before), s->calls.end());
  EXPECT_EQ(made, (std::vector<std::string>{"set " + std::string(p::kMeanBitRate) + "=150000",
                                            "set " + std::string(p::kBufferSize) + "=7500",
                                            "set " + std::string(p::kMeanBitRate) + "=50000000",
                                            "set " + std::string(p::kBufferSize) + "=2500000"}));
  const std::size_t settled = s->calls.size();
  ASSERT_TRUE(set_bitrate(e, 90'000'000, 60'000'000));
  EXPECT_EQ(s->calls.size(), settled);
  s->refused.insert(std::string(p::kMeanBitRate));
  EXPECT_EQ(set_bitrate(e, 1'000'000, 1'000'000).error(), "новый битрейт не принят: E_INVALIDARG");
  EXPECT_EQ(e.params.bitrate, 50'000'000u);
}

TEST_F(EncoderCreation, BrokenSubscriptionFailsCollection) {
  auto s = script();
  s->break_after_events = 2;
  auto adapter = adapter_of({s});
  auto pipeline = build_pipeline(*adapter, k720);
  ASSERT_TRUE(pipeline);
  const Bytes frame = frame_bytes(1280, 720);
  stage_source(**pipeline, frame);
  auto submitted = submit_frame(**pipeline, 0);
  ASSERT_TRUE(submitted);
  EXPECT_EQ(collect_output(*(*pipeline)->encoder).error(), "события кодировщика: подписка оборвана");
}

TEST_F(EncoderCreation, IntelAdaptersGetTheirOwnRows) {
  auto s = script();
  s->supported = {std::string(p::kIntelLowPower)};
  auto intel = adapter_of({s}, kIntelVendorId);
  ASSERT_TRUE(create_encoder(*intel, k720));
  EXPECT_EQ(count_calls(*s, "set " + std::string(p::kTemporalLayerCount) + "=1"), 1u);
  EXPECT_EQ(count_calls(*s, "set " + std::string(p::kIntelLowPower) + "=1"), 1u);
  auto other = script();
  other->supported = {std::string(p::kIntelLowPower)};
  auto nvidia = adapter_of({other});
  ASSERT_TRUE(create_encoder(*nvidia, k720));
  EXPECT_EQ(count_calls(*other, "set " + std::string(p::kTemporalLayerCount)), 0u);
  EXPECT_EQ(count_calls(*other, "set " + std::string(p::kIntelLowPower)), 0u);
}

class Feeding : public VirtualClock {
 protected:
  // A 720p pipeline of the script with a frame staged.
  std::unique_ptr<EncoderPipeline> staged() {
    adapter = adapter_of({s});
    auto pipeline = build_pipeline(*adapter, k720);
    EXPECT_TRUE(pipeline);
    if (!pipeline) return nullptr;
    stage_source(**pipeline, frame);
    return std::move(*pipeline);
  }
  // All four ring frames are with an encoder that keeps them.
  std::unique_ptr<EncoderPipeline> ring_full() {
    s->hold_samples = true;
    s->input_slots = 8;
    auto pipeline = staged();
    for (int i = 0; pipeline && i < 4; ++i) EXPECT_TRUE(*submit_frame(*pipeline, 0));
    return pipeline;
  }

  std::shared_ptr<h264::Script> s = script();
  std::shared_ptr<h264::Adapter> adapter;
  const Bytes frame = frame_bytes(1280, 720);
};

TEST_F(Feeding, StreamChangeRereadsTheParameterSetsBeforeTheNextUnit) {
  s->units = {h264::scripted_key_unit(), {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x65, 0x11}};
  auto pipeline = staged();
  ASSERT_TRUE(pipeline);
  ASSERT_TRUE(*submit_frame(*pipeline, 0));
  ASSERT_TRUE(take_output_units(*pipeline));
  s->stream_change_header = Bytes{0, 0, 0, 1, 0x67, 0x64, 0x00, 0x28, 0, 0, 0, 1, 0x68, 0xEE};
  ASSERT_TRUE(*submit_frame(*pipeline, 1));
  auto units = take_output_units(*pipeline);
  ASSERT_TRUE(units);
  ASSERT_EQ(units->size(), 1u);
  const Bytes expected = {0,    0, 0, 1, 0x09, 0xF0, 0,    0, 0, 1, 0x67, 0x64, 0x00,
                          0x28, 0, 0, 0, 1,    0x68, 0xEE, 0, 0, 0, 1,    0x65, 0x11};
  EXPECT_EQ((*units)[0].bytes, expected);
}

TEST_F(Feeding, OwnOutputBuffersWhenTheEncoderHasNone) {
  s->provides_samples = false;
  s->stated_output_size = 4'000'000;
  auto pipeline = staged();
  ASSERT_TRUE(pipeline);
  EXPECT_FALSE(pipeline->encoder->mft_provides_samples);
  EXPECT_EQ(pipeline->encoder->output_buffer_size, 4'000'000u);
  ASSERT_TRUE(*submit_frame(*pipeline, 0));
  auto units = take_output_units(*pipeline);
  ASSERT_TRUE(units);
  EXPECT_EQ(units->size(), 1u);
}

TEST_F(Feeding, UnitsBeforeTheFirstKeyUnitAreDropped) {
  s->units = {delta_of(20), h264::scripted_key_unit(), delta_of(30)};
  auto pipeline = staged();
  ASSERT_TRUE(pipeline);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(*submit_frame(*pipeline, 1000u * static_cast<unsigned>(i)));
  auto units = take_output_units(*pipeline);
  ASSERT_TRUE(units);
  ASSERT_EQ(units->size(), 2u);
  EXPECT_TRUE((*units)[0].key);
  EXPECT_EQ((*units)[0].timestamp_us, 1000);
  EXPECT_FALSE((*units)[1].key);
  EXPECT_EQ((*units)[1].bytes.size(), 30u);
}

TEST_F(Feeding, FourBusyRingFramesDropAndCount) {
  auto pipeline = ring_full();
  ASSERT_TRUE(pipeline);
  auto fifth = submit_frame(*pipeline, 0);
  ASSERT_TRUE(fifth);
  EXPECT_FALSE(*fifth);
  EXPECT_EQ(pipeline->encoder->dropped_frames, 1u);
  // A release gives the frame back to the ring.
  s->held.front()();
  EXPECT_TRUE(*submit_frame(*pipeline, 0));
}

TEST_F(Feeding, KeyFrameRequestOlderThanTwoSecondsFailsADrop) {
  auto pipeline = ring_full();
  ASSERT_TRUE(pipeline);
  pipeline->idr_requested_at = clock::now();
  clock::sleep_for(1999ms);
  EXPECT_TRUE(submit_frame(*pipeline, 0));
  clock::sleep_for(1ms);
  EXPECT_EQ(submit_frame(*pipeline, 0).error(), kNoIdr);
}

TEST_F(Feeding, KeyFrameCommandRidesOnTheNextFrameOnce) {
  auto pipeline = staged();
  ASSERT_TRUE(pipeline);
  pipeline->idr_requested_at = clock::now();
  ASSERT_TRUE(*submit_frame(*pipeline, 0));
  ASSERT_TRUE(*submit_frame(*pipeline, 1));
  EXPECT_EQ(count_calls(*s, "set " + std::string(p::kForceKeyFrame)), 1u);
  ASSERT_TRUE(take_output_units(*pipeline));
  EXPECT_FALSE(pipeline->idr_requested_at);
}

// The property rows: order, the Intel-only rows and the low-latency rule.
TEST(CodecProperties, RowsFollowTheAdapterAndTheSupportAnswers) {
  struct Case {
    const char* what;
    bool intel;
    std::set<std::string, std::less<>> supported;
    std::set<std::string, std::less<>> refused;
    std::vector<std::string> sets;
    std::string error;
  };
  auto set = [](std::string_view id, std::string value) { return "set " + std::string(id) + "=" + value; };
  const std::string all_supported[] = {std::string(p::kAdaptiveMode), std::string(p::kLowLatencyMode),
                                       std::string(p::kIntelLowPower)};
  const Case cases[] = {
      {"other vendor, nothing supported",
       false,
       {},
       {},
       {set(p::kRateControlMode, "0"), set(p::kMeanBitRate, "2500000"), set(p::kBufferSize, "125000"),
        set(p::kGopSize, "0"), set(p::kLowLatencyMode, "true")},
       ""},
      {"intel, all supported",
       true,
       {all_supported[0], all_supported[1], all_supported[2]},
       {},
       {set(p::kRateControlMode, "0"), set(p::kTemporalLayerCount, "1"), set(p::kMeanBitRate, "2500000"),
        set(p::kBufferSize, "125000"), set(p::kAdaptiveMode, "1"), set(p::kGopSize, "0"),
        set(p::kLowLatencyMode, "true"), set(p::kIntelLowPower, "1")},
       ""},
      {"low latency refused, not claimed",
       false,
       {},
       {std::string(p::kLowLatencyMode), std::string(p::kBufferSize)},
       {set(p::kRateControlMode, "0"), set(p::kMeanBitRate, "2500000"), set(p::kBufferSize, "125000"),
        set(p::kGopSize, "0"), set(p::kLowLatencyMode, "true")},
       ""},
      {"low latency refused, claimed",
       false,
       {all_supported[1]},
       {std::string(p::kLowLatencyMode)},
       {set(p::kRateControlMode, "0"), set(p::kMeanBitRate, "2500000"), set(p::kBufferSize, "125000"),
        set(p::kGopSize, "0"), set(p::kLowLatencyMode, "true")},
       "свойство кодировщика 9C27891A-ED7A-40E1-88E8-B22727A024EE: E_INVALIDARG"},
      {"mean bitrate refused",
       false,
       {},
       {std::string(p::kMeanBitRate)},
       {set(p::kRateControlMode, "0"), set(p::kMeanBitRate, "2500000")},
       "свойство кодировщика F7222374-2144-4815-B550-A37F8E12EE52: E_INVALIDARG"},
  };
  for (const Case& c : cases) {
    auto s = script();
    s->supported = c.supported;
    s->refused = c.refused;
    auto adapter = adapter_of({s});
    auto activates = adapter->encoders(0);
    auto transform = (*activates)[0]->activate();
    ASSERT_TRUE(transform);
    auto done = set_codec_properties(**transform, 2'500'000, c.intel);
    EXPECT_EQ(done ? "" : done.error(), c.error) << c.what;
    std::vector<std::string> sets;
    for (const auto& call : s->calls) {
      if (call.starts_with("set ")) sets.push_back(call);
    }
    EXPECT_EQ(sets, c.sets) << c.what;
  }
}

TEST(CodecProperties, MediaTypesCarryTheStreamCharacter) {
  const auto type = video_media_type(h264::Subtype::nv12, {1366, 768, 60, 1});
  EXPECT_EQ(type.width, 1366u);
  EXPECT_EQ(type.height, 768u);
  EXPECT_EQ(type.fps_numerator, 60u);
  EXPECT_EQ(type.fps_denominator, 1u);
  EXPECT_EQ(type.interlace_mode, 2u);
  EXPECT_EQ(type.yuv_matrix, 1u);
  EXPECT_EQ(type.nominal_range, 2u);
}

}  // namespace
}  // namespace quorin::screen_encoder::testing
