#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/capture/processor.h"

namespace quorin::capture {
namespace {

struct Rgb {
  int r, g, b;
};

// The BT.709 limited-range values of one colour, worked out in floating point.
struct Yuv {
  double y, u, v;
};
Yuv bt709(Rgb c) {
  const double y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
  return {16 + y * 219 / 255, 128 + (c.b - y) / 1.8556 * 224 / 255, 128 + (c.r - y) / 1.5748 * 224 / 255};
}

Frame flat(Size size, Rgb c, std::uint32_t slack = 64) {
  Frame frame;
  frame.content = size;
  frame.pitch = size.width * 4 + slack;
  own_pixels(frame, static_cast<std::size_t>(frame.pitch) * size.height, 0xEE);  // the slack is junk
  for (std::uint32_t row = 0; row < size.height; ++row) {
    for (std::uint32_t x = 0; x < size.width; ++x) {
      auto* px = frame.pixels.data() + row * frame.pitch + 4 * x;
      px[0] = static_cast<std::uint8_t>(c.b);
      px[1] = static_cast<std::uint8_t>(c.g);
      px[2] = static_cast<std::uint8_t>(c.r);
      px[3] = 255;
    }
  }
  return frame;
}

TEST(Nv12, ColoursFollowBt709LimitedRange) {
  const Rgb colours[] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},  {0, 255, 0},
                         {0, 0, 255}, {51, 102, 153},  {200, 30, 90}};
  const Size size{8, 6};
  for (const Rgb c : colours) {
    Frame frame = flat(size, c);
    std::vector<std::uint8_t> out(payload_size(size, PixelFormat::nv12));
    bgra_to_nv12_bt709(frame.pixels.data(), frame.pitch, size, out.data());
    const Yuv want = bt709(c);
    const std::string what = std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    EXPECT_NEAR(out[0], want.y, 1) << what;
    EXPECT_NEAR(out[size.width * size.height - 1], want.y, 1) << what;
    EXPECT_NEAR(out[size.width * size.height], want.u, 1) << what;
    EXPECT_NEAR(out[size.width * size.height + 1], want.v, 1) << what;
    EXPECT_NEAR(out.back(), want.v, 1) << what;
  }
}

TEST(Nv12, ChromaIsTheMeanOfEachBlock) {
  const Size size{2, 2};
  Frame frame = flat(size, {0, 0, 0});
  frame.pixels[2] = 255;  // the top left pixel red, the other three black
  std::vector<std::uint8_t> out(payload_size(size, PixelFormat::nv12));
  bgra_to_nv12_bt709(frame.pixels.data(), frame.pitch, size, out.data());
  const Yuv red = bt709({255, 0, 0});
  EXPECT_NEAR(out[4], 128 + (red.u - 128) / 4, 1);
  EXPECT_NEAR(out[5], 128 + (red.v - 128) / 4, 1);
}

// Wide rows go through the vector rows and their tails through the plain ones: every sample of a
// frame of random colours is within rounding of the worked-out values, so no lane is out of place.
TEST(Nv12, EverySampleOfARandomFrameFollowsBt709) {
  const Size size{70, 4};
  Frame frame = flat(size, {0, 0, 0}, 12);
  std::uint32_t seed = 12345;
  for (auto& byte : frame.pixels) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  const auto at = [&](std::uint32_t row, std::uint32_t x) {
    const auto* px = frame.pixels.data() + row * frame.pitch + 4 * x;
    return Rgb{px[2], px[1], px[0]};
  };
  std::vector<std::uint8_t> out(payload_size(size, PixelFormat::nv12));
  bgra_to_nv12_bt709(frame.pixels.data(), frame.pitch, size, out.data());
  for (std::uint32_t row = 0; row < size.height; ++row) {
    for (std::uint32_t x = 0; x < size.width; ++x) {
      EXPECT_NEAR(out[row * size.width + x], bt709(at(row, x)).y, 1) << row << "," << x;
    }
  }
  for (std::uint32_t row = 0; row < size.height; row += 2) {
    for (std::uint32_t x = 0; x < size.width; x += 2) {
      const Rgb c[] = {at(row, x), at(row, x + 1), at(row + 1, x), at(row + 1, x + 1)};
      const auto mean = [&](int Rgb::*channel) {
        return (c[0].*channel + c[1].*channel + c[2].*channel + c[3].*channel + 2) / 4;
      };
      const Yuv want = bt709({mean(&Rgb::r), mean(&Rgb::g), mean(&Rgb::b)});
      const std::size_t uv = size.width * size.height + (row / 2) * size.width + x;
      EXPECT_NEAR(out[uv], want.u, 1) << row << "," << x;
      EXPECT_NEAR(out[uv + 1], want.v, 1) << row << "," << x;
    }
  }
}

// The integer rows the conversion is defined by, one sample at a time (the vector rows must give
// exactly these): the BT.709 coefficients scaled by 256, chroma from each 2 × 2 block's rounded means.
std::vector<std::uint8_t> plain_nv12(const Frame& frame) {
  const std::uint32_t w = frame.content.width, h = frame.content.height;
  std::vector<std::uint8_t> out(payload_size(frame.content, PixelFormat::nv12));
  const auto channel = [&](std::uint32_t row, std::uint32_t x, int c) {
    return static_cast<int>(frame.pixels[row * frame.pitch + 4 * x + c]);
  };
  for (std::uint32_t row = 0; row < h; ++row) {
    for (std::uint32_t x = 0; x < w; ++x) {
      out[row * w + x] = static_cast<std::uint8_t>(
          ((47 * channel(row, x, 2) + 157 * channel(row, x, 1) + 16 * channel(row, x, 0) + 128) >> 8) + 16);
    }
  }
  for (std::uint32_t row = 0; row + 1 < h; row += 2) {
    for (std::uint32_t x = 0; x < w; x += 2) {
      int m[3];
      for (int c = 0; c < 3; ++c) {
        m[c] =
            (channel(row, x, c) + channel(row, x + 1, c) + channel(row + 1, x, c) + channel(row + 1, x + 1, c) + 2) >>
            2;
      }
      std::uint8_t* uv = out.data() + w * h + (row / 2) * w + x;
      uv[0] = static_cast<std::uint8_t>(((-26 * m[2] - 86 * m[1] + 112 * m[0] + 128) >> 8) + 128);
      uv[1] = static_cast<std::uint8_t>(((112 * m[2] - 102 * m[1] - 10 * m[0] + 128) >> 8) + 128);
    }
  }
  return out;
}

// Pictures whose rows are wider than the vector rows' step, with tails and an odd last row: every
// sample is the plain rows' own, so no lane, rounding or saturation differs from them.
TEST(Nv12, VectorRowsGiveThePlainRowsExactly) {
  struct Picture {
    const char* name;
    Size size;
    std::function<std::uint8_t(std::uint32_t row, std::uint32_t byte)> value;
  };
  std::uint32_t seed = 777;
  const Picture pictures[] = {
      {"random",
       {1920, 6},
       [&](std::uint32_t, std::uint32_t) {
         return static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
       }},
      {"white, opaque", {100, 4}, [](std::uint32_t, std::uint32_t) { return std::uint8_t{255}; }},
      {"black, clear", {64, 2}, [](std::uint32_t, std::uint32_t) { return std::uint8_t{0}; }},
      {"saturated channels",
       {96, 5},
       [](std::uint32_t row, std::uint32_t byte) { return std::uint8_t((byte / 4 + row) % 3 == byte % 4 ? 255 : 0); }},
      {"gradient",
       {258, 4},
       [](std::uint32_t row, std::uint32_t byte) { return static_cast<std::uint8_t>(byte * 7 + row * 31); }},
  };
  for (const auto& p : pictures) {
    Frame frame = flat(p.size, {0, 0, 0}, 20);
    for (std::uint32_t row = 0; row < p.size.height; ++row) {
      for (std::uint32_t byte = 0; byte < frame.pitch; ++byte)
        frame.pixels[row * frame.pitch + byte] = p.value(row, byte);
    }
    std::vector<std::uint8_t> out(payload_size(p.size, PixelFormat::nv12));
    bgra_to_nv12_bt709(frame.pixels.data(), frame.pitch, p.size, out.data());
    const auto want = plain_nv12(frame);
    for (std::size_t i = 0; i < out.size(); ++i) {
      ASSERT_EQ(out[i], want[i]) << p.name << ": sample " << i
                                 << (i < p.size.width * p.size.height ? " (luma)" : " (chroma)");
    }
  }
}

TEST(Payload, SizesOfBothFormats) {
  EXPECT_EQ(payload_size({1280, 720}, PixelFormat::nv12), 1382400u);
  EXPECT_EQ(payload_size({1280, 720}, PixelFormat::bgra), 3686400u);
  EXPECT_EQ(payload_size({4, 3}, PixelFormat::nv12), 12u + 4u);  // one chroma row for three luma rows
}

TEST(Processor, ScalesAndConvertsOrRefusesAsItsDeviceCan) {
  struct Case {
    ProcessorSupport support;
    PixelFormat format;
    bool made;
  } cases[] = {
      {ProcessorSupport::nv12, PixelFormat::nv12, true},       {ProcessorSupport::nv12, PixelFormat::bgra, true},
      {ProcessorSupport::bgra_only, PixelFormat::nv12, false}, {ProcessorSupport::bgra_only, PixelFormat::bgra, true},
      {ProcessorSupport::none, PixelFormat::bgra, false},
  };
  for (const auto& c : cases) {
    auto made = Processor::create(c.support, {64, 36}, {32, 18}, c.format);
    EXPECT_EQ(made.has_value(), c.made) << static_cast<int>(c.support) << "/" << static_cast<int>(c.format);
    if (!made) continue;
    auto out = made->convert(flat({64, 36}, {51, 102, 153}));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ((*out)->size(), payload_size({32, 18}, c.format));
    if (c.format == PixelFormat::bgra) {
      EXPECT_EQ((**out)[2], 51);
    }
  }
  auto made = Processor::create(ProcessorSupport::nv12, {64, 36}, {32, 18}, PixelFormat::nv12);
  ASSERT_TRUE(made);
  EXPECT_FALSE(made->convert(flat({32, 18}, {0, 0, 0})).has_value()) << "a frame of another size";
  std::vector<std::uint8_t> short_out(payload_size({32, 18}, PixelFormat::nv12) - 1);
  EXPECT_FALSE(made->convert_into(flat({64, 36}, {0, 0, 0}), short_out).has_value()) << "an output too short";
}

TEST(Mips, ReduceByTheirFactor) {
  Frame frame = flat({64, 32}, {10, 20, 30});
  auto level = mip_level(frame, 4);
  ASSERT_EQ(level.size(), 16u * 8 * 4);
  EXPECT_EQ(level[0], 30);
  EXPECT_EQ(level[2], 10);
}

}  // namespace
}  // namespace quorin::capture
