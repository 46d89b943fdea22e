// Per 1080p30 frame of screen content, side by side in one run: our whole encoder path (NV12 into
// the ring, the layer's worker and events, NV12 to I420, Annex-B units collected and rebuilt) and
// OpenH264's bare EncodeFrame of the same pictures already in I420 as the baseline, with the same
// settings. Goal: the layer at most 1.15 times the baseline.
#include <libyuv/convert.h>
#include <wels/codec_api.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/h264_encoder/openh264.h"
#include "platform/h264_encoder/openh264_settings.h"
#include "src/screen_encoder/control.h"

namespace {

using namespace quorin;
using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kW = 1920;
constexpr std::uint32_t kH = 1080;
constexpr std::uint32_t kFps = 30;
constexpr std::uint32_t kBitrate = 4'000'000;
constexpr int kFrames = 90;
constexpr int kRounds = 5;
constexpr double kGoal = 1.15;

// Windows, text-like stripes and a moving bar, as a desktop with a scrolling document.
std::vector<std::vector<std::uint8_t>> screen_frames() {
  std::vector<std::vector<std::uint8_t>> frames;
  for (int n = 0; n < kFrames; ++n) {
    std::vector<std::uint8_t> nv12(static_cast<std::size_t>(kW) * kH * 3 / 2, 128);
    for (std::uint32_t y = 0; y < kH; ++y) {
      for (std::uint32_t x = 0; x < kW; ++x) {
        const std::uint32_t row = (y + static_cast<std::uint32_t>(n) * 4) % 24;
        const bool text = x > 300 && x < 1500 && row < 12 && ((x * 7 + y * 3) % 11) < 5;
        const bool bar = (x + static_cast<std::uint32_t>(n) * 20) % 640 < 30;
        nv12[static_cast<std::size_t>(y) * kW + x] = text ? 40 : bar ? 200 : (x < 300 ? 90 : 235);
      }
    }
    frames.push_back(std::move(nv12));
  }
  return frames;
}

double layer_us(const std::vector<std::vector<std::uint8_t>>& frames) {
  auto adapter = h264::openh264_adapter();
  auto pipeline = screen_encoder::build_pipeline(*adapter, {kW, kH, kFps, kBitrate});
  if (!pipeline) {
    std::fprintf(stderr, "%s\n", pipeline.error().c_str());
    std::exit(2);
  }
  std::size_t units = 0;
  const auto start = Clock::now();
  std::uint64_t ts = 0;
  for (const auto& frame : frames) {
    screen_encoder::stage_source(**pipeline, frame);
    while (true) {
      auto submitted = screen_encoder::submit_frame(**pipeline, ts);
      if (!submitted) std::exit(3);
      if (*submitted) break;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ts += 33'333;
    auto out = screen_encoder::take_output_units(**pipeline);
    if (out) units += out->size();
  }
  while (units < frames.size()) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    auto out = screen_encoder::take_output_units(**pipeline);
    if (out) units += out->size();
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / static_cast<double>(frames.size());
}

double bare_us(const std::vector<std::vector<std::uint8_t>>& frames) {
  std::vector<std::vector<std::uint8_t>> i420;
  for (const auto& nv12 : frames) {
    std::vector<std::uint8_t> out(nv12.size());
    std::uint8_t* u = out.data() + kW * kH;
    std::uint8_t* v = u + (kW / 2) * (kH / 2);
    libyuv::NV12ToI420(nv12.data(), kW, nv12.data() + kW * kH, kW, out.data(), kW, u, kW / 2, v, kW / 2, kW, kH);
    i420.push_back(std::move(out));
  }
  ISVCEncoder* encoder = nullptr;
  WelsCreateSVCEncoder(&encoder);
  int trace = WELS_LOG_ERROR;
  encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &trace);
  SEncParamExt p{};
  encoder->GetDefaultParams(&p);
  h264::screen_settings(p, kW, kH, kFps, kBitrate);
  encoder->InitializeExt(&p);
  const auto start = Clock::now();
  long long ts = 0;
  for (auto& frame : i420) {
    SSourcePicture picture{};
    picture.iColorFormat = videoFormatI420;
    picture.iPicWidth = kW;
    picture.iPicHeight = kH;
    picture.iStride[0] = kW;
    picture.iStride[1] = picture.iStride[2] = kW / 2;
    picture.pData[0] = frame.data();
    picture.pData[1] = frame.data() + kW * kH;
    picture.pData[2] = picture.pData[1] + (kW / 2) * (kH / 2);
    picture.uiTimeStamp = ts;
    ts += 33;
    SFrameBSInfo info{};
    encoder->EncodeFrame(&picture, &info);
  }
  const double per =
      std::chrono::duration<double, std::micro>(Clock::now() - start).count() / static_cast<double>(i420.size());
  encoder->Uninitialize();
  WelsDestroySVCEncoder(encoder);
  return per;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const auto frames = screen_frames();
  std::vector<double> layer, bare;
  for (int round = 0; round < kRounds; ++round) {
    layer.push_back(layer_us(frames));
    bare.push_back(bare_us(frames));
  }
  const double ratio = median(layer) / median(bare);
  std::printf("screen encoder 1080p30: layer %.0f µs/frame, bare OpenH264 %.0f µs/frame, ratio %.3f (goal ≤ %.2f)\n",
              median(layer), median(bare), ratio, kGoal);
  return ratio <= kGoal ? 0 : 1;
}
