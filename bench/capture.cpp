// Per 1080p frame, side by side in one run: the whole capture path (an XShm read of the X screen,
// our BT.709 NV12 conversion into the page's message, reused once the page has read it, its send), with each stage's
// median, beside a floor (a bare XShm read of the root and libyuv's ARGBToNV12 straight from the shared image), and our
// conversion alone beside libyuv's bare ARGBToNV12 (BT.601) of the same frames. Goals: the whole path at most 1.1 times
// its floor, the conversion at most 1.2 times libyuv's. Needs an X display of at least 1920 × 1080.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <libyuv/convert_from_argb.h>

#include "bench/frame_timing.h"
#include "platform/capture/x11.h"
#include "platform/shell/spent_bytes.h"
#include "src/screen_capture/delivery.h"

// X's headers last: their macros (Status, None) would break ours.
#include "bench/full_hd_monitor.h"
#include "bench/shm_read.h"
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

using namespace quorin;
using bench_timing::median_us;
using bench_timing::time_us;
constexpr capture::Size k1080{1920, 1080};
constexpr int kRounds = 120;

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  const auto monitor = bench_monitor::define_full_hd(display, false);
  if (!monitor) return 2;
  XSync(display, False);

  auto backend = capture::make_x11_backend();
  auto device = backend->create_device();
  if (!device) {
    std::fprintf(stderr, "%s\n", device.error().c_str());
    return 2;
  }
  auto item = (*device)->create_item({true, static_cast<std::int64_t>(*monitor)});
  auto pool = item ? (*device)->create_pool(*item, k1080) : std::unexpected(item.error());
  if (!pool || !(*pool)->start()) {
    std::fprintf(stderr, "no capture of the screen\n");
    return 2;
  }
  auto processor =
      capture::Processor::create(capture::ProcessorSupport::nv12, k1080, k1080, capture::PixelFormat::nv12);
  auto queue = std::make_shared<screen_capture::PageQueue>();
  screen_capture::CaptureStats stats(false);
  screen_capture::FrameBridge bridge{capture::clock::now(), queue, std::make_shared<std::atomic<bool>>(false),
                                     [&](shell::Bytes message) {
                                       // The page takes each frame at once, and its read hands the bytes back.
                                       queue->parsed.store(queue->sent.load());
                                       const bool taken = !message.empty();
                                       shell::give_back(std::move(message));
                                       return taken;
                                     }};

  std::vector<double> whole, floor, ours, bare;
  std::vector<double> stages[5];  // the whole path's read, message, conversion and send; the floor's read
  // Gone before the display closes.
  auto root =
      std::make_unique<bench_shm::ShmRead>(display, DefaultRootWindow(display), 0, 0, k1080.width, k1080.height);
  std::vector<std::uint8_t> nv12(capture::payload_size(k1080, capture::PixelFormat::nv12));
  // The floor's own output, last written a round before as the path's reused message is: written
  // just before by the conversions below, it would sit in the caches and flatter the floor.
  std::vector<std::uint8_t> floor_nv12(nv12.size());
  for (int round = 0; round < kRounds; ++round) {
    std::optional<capture::Frame> frame;
    double read_us = 0;
    while (!frame) {
      (*pool)->wait(std::chrono::milliseconds(20));
      read_us = time_us([&] {
        auto next = (*pool)->try_next_frame();
        if (next && *next) frame = std::move(**next);
      });
    }
    shell::Bytes message;
    const double message_us = time_us([&] { message = screen_capture::frame_message(nv12.size()); });
    const double convert_us =
        time_us([&] { (void)processor->convert_into(*frame, screen_capture::payload_of(message)); });
    const double send_us = time_us([&] {
      screen_capture::deliver_frame(bridge, stats, {std::move(message), k1080, 0, capture::PixelFormat::nv12});
    });
    whole.push_back(read_us + message_us + convert_us + send_us);
    stages[0].push_back(read_us);
    stages[1].push_back(message_us);
    stages[2].push_back(convert_us);
    stages[3].push_back(send_us);
    ours.push_back(
        time_us([&] { capture::bgra_to_nv12_bt709(frame->pixels.data(), frame->pitch, k1080, nv12.data()); }));
    const double shm_us = time_us([&] { root->read(); });
    floor.push_back(shm_us + time_us([&] {
                      libyuv::ARGBToNV12(reinterpret_cast<const std::uint8_t*>(root->image->data),
                                         root->image->bytes_per_line, floor_nv12.data(), 1920,
                                         floor_nv12.data() + 1920 * 1080, 1920, 1920, 1080);
                    }));
    stages[4].push_back(shm_us);
    bare.push_back(time_us([&] {
      libyuv::ARGBToNV12(frame->pixels.data(), static_cast<int>(frame->pitch), nv12.data(), 1920,
                         nv12.data() + 1920 * 1080, 1920, 1920, 1080);
    }));
  }
  const double base = median_us(bare);
  const double path_ratio = median_us(whole) / median_us(floor);
  const double convert_ratio = median_us(ours) / base;
  std::printf(
      "1080p frame, median of %d: libyuv ARGBToNV12 %.0f µs · our BT.709 conversion %.0f µs (%.2f×, goal "
      "≤ 1.2×: %s) · floor (bare XShm read and ARGBToNV12) %.0f µs · whole path %.0f µs (%.2f×, goal ≤ 1.1×: %s)\n",
      kRounds, base, median_us(ours), convert_ratio, convert_ratio <= 1.2 ? "met" : "missed", median_us(floor),
      median_us(whole), path_ratio, path_ratio <= 1.1 ? "met" : "missed");
  std::printf(
      "whole path's stages: read %.0f µs (the floor's bare XShm read %.0f µs), message %.0f µs, conversion %.0f µs, "
      "send %.0f µs\n",
      median_us(stages[0]), median_us(stages[4]), median_us(stages[1]), median_us(stages[2]), median_us(stages[3]));
  root.reset();
  XRRDeleteMonitor(display, DefaultRootWindow(display), *monitor);
  XCloseDisplay(display);
  return path_ratio <= 1.1 && convert_ratio <= 1.2 ? 0 : 1;
}
