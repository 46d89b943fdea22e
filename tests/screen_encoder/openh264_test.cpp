// Real encoding through the layer with OpenH264, decoded again with FFmpeg.
extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/h264_encoder/openh264.h"
#include "scripted_fixture.h"

namespace quorin::screen_encoder::testing {
namespace {

constexpr std::uint32_t kW = 1280;
constexpr std::uint32_t kH = 720;

// A screen-like picture: flat panels with a bar that moves with `n`.
Bytes picture(std::uint32_t n) {
  Bytes nv12(static_cast<std::size_t>(kW) * kH * 3 / 2, 128);
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) {
      const bool bar = (x + n * 16) % 320 < 40;
      nv12[static_cast<std::size_t>(y) * kW + x] = bar ? 235 : static_cast<std::uint8_t>(16 + (y * 200) / kH);
    }
  }
  return nv12;
}

struct Decoded {
  int frames = 0;
  int width = 0;
  int height = 0;
  int errors = 0;
};

Decoded decode(const std::vector<Bytes>& units) {
  Decoded out;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  avcodec_open2(context, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto drain = [&] {
    while (avcodec_receive_frame(context, frame) == 0) {
      ++out.frames;
      out.width = frame->width;
      out.height = frame->height;
    }
  };
  for (const Bytes& unit : units) {
    av_new_packet(packet, static_cast<int>(unit.size()));
    std::copy(unit.begin(), unit.end(), packet->data);
    if (avcodec_send_packet(context, packet) < 0) ++out.errors;
    av_packet_unref(packet);
    drain();
  }
  avcodec_send_packet(context, nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return out;
}

class OpenH264Layer : public VirtualClock {
 protected:
  // Feeds `count` pictures at 30 fps and collects what comes out; `at` runs before each picture.
  std::vector<AccessUnit> encode(EncoderPipeline& pipeline, std::uint32_t count,
                                 const std::function<void(std::uint32_t)>& at = {}) {
    std::vector<AccessUnit> units;
    for (std::uint32_t n = 0; n < count; ++n) {
      if (at) at(n);
      const Bytes frame = picture(n);
      stage_source(pipeline, frame);
      const auto due = clock::now() + 33ms;
      bool taken = false;
      while (!taken) {
        auto submitted = submit_frame(pipeline, clock::wall_us());
        EXPECT_TRUE(submitted);
        if (!submitted) return units;
        taken = *submitted;
        if (!taken) clock::sleep_for(1ms);
      }
      clock::sleep_until(due);
      auto out = take_output_units(pipeline);
      EXPECT_TRUE(out);
      for (auto& unit : *out) units.push_back(std::move(unit));
    }
    for (int i = 0; i < 200 && units.size() < count; ++i) {
      clock::sleep_for(5ms);
      auto out = take_output_units(pipeline);
      for (auto& unit : *out) units.push_back(std::move(unit));
    }
    return units;
  }
};

std::vector<std::uint8_t> types_of(const Bytes& unit) {
  std::vector<std::uint8_t> types;
  for (const NalRange& r : split_nal_units(unit)) types.push_back(unit[r.start] & 0x1F);
  return types;
}

TEST_F(OpenH264Layer, FramesBecomeSelfContainedAnnexBUnitsThatDecode) {
  auto adapter = h264::openh264_adapter();
  auto pipeline = build_pipeline(*adapter, {kW, kH, 30, 2'000'000});
  ASSERT_TRUE(pipeline) << pipeline.error();
  EXPECT_EQ((*pipeline)->encoder->name, h264::kOpenH264Name);
  std::optional<clock::Instant> asked;
  auto units = encode(**pipeline, 40, [&](std::uint32_t n) {
    if (n == 20) {
      asked = clock::now();
      (*pipeline)->idr_requested_at = asked;
    }
  });
  ASSERT_EQ(units.size(), 40u);
  const Bytes& first = units.front().bytes;
  EXPECT_TRUE(units.front().key);
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(Bytes(first.begin(), first.begin() + 4), (Bytes{0, 0, 0, 1}));
  const auto types = types_of(first);
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types[0], kSps);
  EXPECT_EQ(types[1], kPps);
  EXPECT_EQ(types[2], kIdrSlice);
  std::size_t keys = 0;
  for (std::size_t i = 1; i < units.size(); ++i) keys += units[i].key ? 1 : 0;
  EXPECT_EQ(keys, 1u);                          // only the forced one: no periodic key frames
  EXPECT_FALSE((*pipeline)->idr_requested_at);  // answered
  std::vector<Bytes> stream;
  for (const auto& unit : units) stream.push_back(unit.bytes);
  const Decoded decoded = decode(stream);
  EXPECT_EQ(decoded.errors, 0);
  EXPECT_EQ(decoded.frames, 40);
  EXPECT_EQ(decoded.width, static_cast<int>(kW));
  EXPECT_EQ(decoded.height, static_cast<int>(kH));
}

TEST_F(OpenH264Layer, ForcedKeyUnitComesWithinTwoSeconds) {
  auto adapter = h264::openh264_adapter();
  auto pipeline = build_pipeline(*adapter, {kW, kH, 30, 2'000'000});
  ASSERT_TRUE(pipeline);
  encode(**pipeline, 5);
  const auto asked = clock::now();
  (*pipeline)->idr_requested_at = asked;
  std::optional<clock::Instant> keyed;
  for (std::uint32_t n = 0; n < 60 && !keyed; ++n) {
    for (const auto& unit : encode(**pipeline, 1)) {
      if (unit.key) keyed = clock::now();
    }
  }
  ASSERT_TRUE(keyed);
  EXPECT_LT(*keyed - asked, kIdrLimit);
}

TEST_F(OpenH264Layer, KeyUnitsAreRebuiltWhereTheyLackOrMisplaceTheirSets) {
  auto adapter = h264::openh264_adapter();
  auto pipeline = build_pipeline(*adapter, {kW, kH, 30, 2'000'000});
  ASSERT_TRUE(pipeline);
  auto units = encode(**pipeline, 2);
  ASSERT_EQ(units.size(), 2u);
  const Bytes key = units[0].bytes;
  const auto ranges = split_nal_units(key);
  auto nal = [&](std::uint8_t type) {
    for (const auto& r : ranges) {
      if ((key[r.start] & 0x1F) == type)
        return Bytes(key.begin() + static_cast<std::ptrdiff_t>(r.start),
                     key.begin() + static_cast<std::ptrdiff_t>(r.end));
    }
    return Bytes{};
  };
  const Bytes sps = nal(kSps), pps = nal(kPps), idr = nal(kIdrSlice), aud = {0x09, 0xF0};
  auto join = [](std::initializer_list<Bytes> parts, std::size_t code) {
    Bytes out;
    for (const auto& part : parts) {
      if (code == 4) out.push_back(0);
      out.insert(out.end(), {0, 0, 1});
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  };
  ScreenEncoder& e = *(*pipeline)->encoder;
  const std::uint64_t repaired = e.repaired_key_units;
  const Bytes complete = join({aud, sps, pps, idr}, 4);
  auto same = take_unit(e, complete, 0);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->bytes, complete);
  EXPECT_EQ(e.repaired_key_units, repaired);
  auto short_codes = take_unit(e, join({sps, pps, idr}, 3), 0);
  ASSERT_TRUE(short_codes);
  EXPECT_EQ(short_codes->bytes, join({sps, pps, idr}, 4));
  EXPECT_EQ(e.repaired_key_units, repaired + 1);
  auto bare = take_unit(e, join({aud, idr}, 4), 0);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->bytes, complete);
  EXPECT_EQ(e.repaired_key_units, repaired + 2);
  const Decoded decoded = decode({bare->bytes, units[1].bytes});
  EXPECT_EQ(decoded.frames, 2);
  EXPECT_EQ(decoded.width, static_cast<int>(kW));
}

}  // namespace
}  // namespace quorin::screen_encoder::testing
