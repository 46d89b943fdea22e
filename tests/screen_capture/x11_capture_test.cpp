// The test framework comes before X's headers, whose macros (None, Status, Bool) it would trip on.
#include "tests/screen_capture/command_host.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/capture/x11.h"
#include "platform/desktop/x11_display.h"
#include "platform/desktop/x11_windows.h"
#include "src/screen_capture/conversion.h"
#include "src/screen_capture/delivery.h"

namespace quorin::screen_capture {
namespace {

using namespace hosted;

// The pattern drawn into the test's window: smooth in both directions, every channel moving.
struct Rgb {
  int r, g, b;
};
Rgb pattern(int x, int y) { return {(x * 3) % 256, (y * 2) % 256, (x + y) % 256}; }

double luma(Rgb c) { return 16 + (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) * 219 / 255; }
double cb(Rgb c) { return 128 + (c.b - (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b)) / 1.8556 * 224 / 255; }
double cr(Rgb c) { return 128 + (c.r - (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b)) / 1.5748 * 224 / 255; }

std::uint32_t u32_at(const shell::Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

class X11Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    connection = desktop::X11Display::open();
    if (!connection) GTEST_SKIP() << "no X display";
    display = connection->get();
    root = DefaultRootWindow(display);
    const auto width = static_cast<std::uint32_t>(DisplayWidth(display, DefaultScreen(display)));
    const auto height = static_cast<std::uint32_t>(DisplayHeight(display, DefaultScreen(display)));
    // Two monitors side by side on the one screen.
    left = {width / 2, height};
    define_monitor("QUORIN-LEFT", 0, left);
    define_monitor("QUORIN-RIGHT", static_cast<int>(width / 2), {width - width / 2, height});
    XWarpPointer(display, None, root, 0, 0, 0, 0, static_cast<int>(width) - 1,
                 static_cast<int>(height) - 1);  // out of the pattern's way
    XSync(display, False);
  }
  void TearDown() override {
    if (!connection) return;
    shell_host.reset();
    for (Window w : windows) XDestroyWindow(display, w);
    for (Atom name : monitors) XRRDeleteMonitor(display, root, name);
    XSync(display, False);
  }

  void define_monitor(const char* name, int x, capture::Size size) {
    XRRMonitorInfo info{};
    info.name = XInternAtom(display, name, False);
    info.x = x;
    info.width = static_cast<int>(size.width);
    info.height = static_cast<int>(size.height);
    info.mwidth = info.width / 4;
    info.mheight = info.height / 4;
    XRRSetMonitor(display, root, &info);
    monitors.push_back(info.name);
  }

  Window pattern_window(int x, int y, capture::Size size) {
    Window w = plain_window(x, y, size);
    paint(w, size);
    return w;
  }

  Window plain_window(int x, int y, capture::Size size) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    Window w = XCreateWindow(display, root, x, y, size.width, size.height, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(display, w);
    XSync(display, False);
    windows.push_back(w);
    return w;
  }

  void paint(Window w, capture::Size size) {
    XImage* image = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 24, ZPixmap, 0, nullptr,
                                 size.width, size.height, 32, 0);
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * size.height));
    for (std::uint32_t y = 0; y < size.height; ++y) {
      for (std::uint32_t x = 0; x < size.width; ++x) {
        const Rgb c = pattern(static_cast<int>(x), static_cast<int>(y));
        XPutPixel(image, static_cast<int>(x), static_cast<int>(y),
                  static_cast<unsigned long>(c.r) << 16 | static_cast<unsigned long>(c.g) << 8 | c.b);
      }
    }
    GC gc = XCreateGC(display, w, 0, nullptr);
    XPutImage(display, w, gc, image, 0, 0, 0, 0, size.width, size.height);
    XFreeGC(display, gc);
    XDestroyImage(image);
    XSync(display, False);
  }

  void fill(Window w, capture::Size size, unsigned long rgb, int x = 0) {
    GC gc = XCreateGC(display, w, 0, nullptr);
    XSetForeground(display, gc, rgb);
    XFillRectangle(display, w, gc, x, 0, size.width, size.height);
    XFreeGC(display, gc);
    XSync(display, False);
  }

  // Acknowledges as the page does until a BGRA frame's middle point has the colour (0xRRGGBB).
  bool frame_shows(CommandHost& h, unsigned long rgb) {
    for (int i = 0; i < 500; ++i) {
      h.pass(10ms);
      std::size_t count = 0;
      const shell::Bytes* last = nullptr;
      for (const auto& d : h.host->window("main")->channel_messages) {
        if (d.message) ++count, last = &std::get<shell::Bytes>(*d.message);
      }
      (void)h.call("screen_capture_ack", Json{{"parsed", count}});
      if (last == nullptr) continue;
      const auto& m = *last;
      const std::uint32_t w = u32_at(m, 0), rows = u32_at(m, 4);
      const auto* px = m.data() + kHeaderBytes + (static_cast<std::size_t>(rows / 2) * w + w / 2) * 4;
      if (px[0] == (rgb & 0xFF) && px[1] == ((rgb >> 8) & 0xFF) && px[2] == ((rgb >> 16) & 0xFF)) return true;
    }
    return false;
  }

  // The window as an item of the X11 device (it is painted once the item has redirected it).
  std::shared_ptr<capture::Item> window_item(Window w) {
    auto made = capture::make_x11_backend(capture::ProcessorSupport::bgra_only)->create_device();
    if (!made) return nullptr;
    device = std::move(*made);
    auto item = device->create_item({false, static_cast<std::int64_t>(w)});
    return item ? *item : nullptr;
  }

  // A started pool of the item at `size`, without the pointer.
  std::unique_ptr<capture::FramePool> started_pool(const std::shared_ptr<capture::Item>& item, capture::Size size) {
    auto pool = device->create_pool(item, size);
    if (!pool || !(*pool)->start()) return nullptr;
    (*pool)->show_cursor(false);
    return std::move(*pool);
  }

  // A started pool of a window of the X11 device, without the pointer.
  std::unique_ptr<capture::FramePool> window_pool(Window w, capture::Size size) {
    auto item = window_item(w);
    return item ? started_pool(item, size) : nullptr;
  }

  CommandHost& host(capture::ProcessorSupport processor) {
    auto platform = std::make_shared<Platform>();
    platform->backend = capture::make_x11_backend(processor);
    platform->windows = std::make_shared<desktop::X11Windows>();
    platform->gpu = system_gpu_priority();
    shell_host.emplace(platform);
    return *shell_host;
  }

  // Waits (real time) for at least `count` frames.
  std::vector<shell::Bytes> frames_of(CommandHost& h, std::size_t count) {
    for (int i = 0; i < 500 && h.frames().size() < count; ++i) h.pass(10ms);
    return h.frames();
  }

  std::shared_ptr<desktop::X11Display> connection;
  Display* display = nullptr;
  Window root = 0;
  capture::Size left;
  std::vector<Atom> monitors;
  std::vector<Window> windows;
  std::optional<CommandHost> shell_host;
  std::shared_ptr<capture::Device> device;
};

TEST_F(X11Capture, AMonitorStreamsItsPixelsAsBt709Nv12) {
  pattern_window(0, 0, left);
  auto& h = host(capture::ProcessorSupport::nv12);
  const std::string id = "screen:" + std::to_string(monitors[0]);
  const capture::Size size = fit_size(left.width, left.height, 1920);
  auto reply = h.call("screen_capture_start", CommandHost::start_args(id, {{"maxSide", 1920}, {"fps", 30}}));
  expect_reply(reply, {true, Json::array({size.width, size.height})}, "start");
  // The page acknowledges as it goes.
  std::vector<shell::Bytes> got;
  for (int i = 0; i < 500 && got.size() < 3; ++i) {
    h.pass(10ms);
    got = h.frames();
    (void)h.call("screen_capture_ack", Json{{"parsed", got.size()}});
  }
  ASSERT_GE(got.size(), 3u);
  const std::size_t w = size.width, hgt = size.height;
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(u32_at(got[i], 8), i);
    EXPECT_EQ(u32_at(got[i], 24), 1u);
    ASSERT_EQ(u32_at(got[i], 12), w * hgt + w * (hgt / 2));
  }
  const std::uint8_t* y_plane = got[2].data() + kHeaderBytes;
  const std::uint8_t* uv = y_plane + w * hgt;
  int worst = 0;
  for (std::size_t y = 0; y + 1 < hgt; y += 7) {
    for (std::size_t x = 0; x + 1 < w; x += 5) {
      worst = std::max(worst, static_cast<int>(std::abs(y_plane[y * w + x] - luma(pattern(x, y)))));
    }
  }
  for (std::size_t y = 0; y + 1 < hgt; y += 14) {
    for (std::size_t x = 0; x + 1 < w; x += 10) {
      double u = 0, v = 0;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          u += cb(pattern(x + dx, y + dy)) / 4;
          v += cr(pattern(x + dx, y + dy)) / 4;
        }
      }
      const std::size_t at = (y / 2) * w + x;
      worst = std::max(worst, static_cast<int>(std::abs(uv[at] - u)));
      worst = std::max(worst, static_cast<int>(std::abs(uv[at + 1] - v)));
    }
  }
  EXPECT_LE(worst, 2);
  EXPECT_TRUE(h.call("screen_capture_stop", Json::object()).ok);
}

TEST_F(X11Capture, WithoutNv12AMonitorStreamsBgra) {
  pattern_window(0, 0, left);
  auto& h = host(capture::ProcessorSupport::bgra_only);
  const std::string id = "screen:" + std::to_string(monitors[0]);
  ASSERT_TRUE(h.call("screen_capture_start", CommandHost::start_args(id, {{"maxSide", 3840}})).ok);
  auto got = frames_of(h, 2);
  ASSERT_GE(got.size(), 2u);
  const auto& m = got[1];
  const std::uint32_t w = u32_at(m, 0), hgt = u32_at(m, 4);
  EXPECT_EQ(u32_at(m, 24), 0u);
  ASSERT_EQ(u32_at(m, 12), w * hgt * 4);
  int worst = 0;
  for (std::uint32_t y = 0; y < hgt; y += 9) {
    for (std::uint32_t x = 0; x < w; x += 7) {
      const auto* px = m.data() + kHeaderBytes + (static_cast<std::size_t>(y) * w + x) * 4;
      const Rgb c = pattern(static_cast<int>(x), static_cast<int>(y));
      worst = std::max({worst, std::abs(int(px[0]) - c.b), std::abs(int(px[1]) - c.g), std::abs(int(px[2]) - c.r)});
    }
  }
  EXPECT_LE(worst, 2);
}

TEST_F(X11Capture, AWindowMinimisedAndRestoredStreamsWhatItShowsSince) {
  const capture::Size size{320, 240};
  Window w = pattern_window(0, 0, size);
  fill(w, size, 0x808080);
  auto& h = host(capture::ProcessorSupport::bgra_only);
  const std::string id = "window:" + std::to_string(w);
  ASSERT_TRUE(h.call("screen_capture_start",
                     CommandHost::start_args(id, {{"maxSide", 640}, {"windowPid", static_cast<int>(getpid())}}))
                  .ok);
  ASSERT_TRUE(frame_shows(h, 0x808080));
  for (unsigned long colour : {0xC00000ul, 0x00C000ul, 0x0000C0ul}) {
    XUnmapWindow(display, w);
    XSync(display, False);
    h.pass(50ms);
    XMapWindow(display, w);
    XSync(display, False);
    fill(w, size, colour);
    EXPECT_TRUE(frame_shows(h, colour)) << std::hex << colour;
  }
  EXPECT_EQ(h.call("screen_capture_stats", Json::object()).value["идёт"], true);
}

// The pool's next frame with pixels, waiting a while for it.
std::optional<capture::Frame> next_frame(capture::FramePool& pool) {
  for (int i = 0; i < 200; ++i) {
    auto next = pool.try_next_frame();
    if (next && *next && (*next)->pitch != 0) return std::move(**next);
    pool.wait(10ms);
  }
  return std::nullopt;
}

// The colour (0xRRGGBB) at the middle of a frame.
std::uint32_t middle_colour(const capture::Frame& frame) {
  const auto* px = frame.pixels.data() + static_cast<std::size_t>(frame.content.height / 2) * frame.pitch +
                   frame.content.width / 2 * 4;
  return std::uint32_t{px[2]} << 16 | std::uint32_t{px[1]} << 8 | px[0];
}

// The colour at the middle of the pool's next frame.
std::optional<std::uint32_t> middle_of(capture::FramePool& pool) {
  auto frame = next_frame(pool);
  if (!frame) return std::nullopt;
  return middle_colour(*frame);
}

TEST_F(X11Capture, APoolReadingThroughMapsAndUnmapsRecoversOnceTheWindowStaysMapped) {
  const capture::Size size{160, 120};
  Window w = plain_window(0, 0, size);
  auto pool = window_pool(w, size);
  ASSERT_TRUE(pool);
  // Another connection maps and unmaps the window while the pool reads, so some names and reads
  // meet a window that is going away.
  std::atomic<bool> storm{true};
  std::thread toggler([&] {
    auto other = desktop::X11Display::open();
    for (int i = 0; storm.load() && other; ++i) {
      std::lock_guard lock(other->mutex());
      if (i % 2 == 0)
        XUnmapWindow(other->get(), w);
      else
        XMapWindow(other->get(), w);
      XSync(other->get(), False);
    }
    if (!other) return;
    XMapWindow(other->get(), w);
    XSync(other->get(), False);
  });
  for (int i = 0; i < 200; ++i) {
    (void)pool->try_next_frame();
    pool->wait(2ms);
  }
  storm.store(false);
  toggler.join();
  fill(w, size, 0x00A000);
  EXPECT_EQ(middle_of(*pool), std::optional<std::uint32_t>(0x00A000));
}

// Frames are the pool's shared images read straight: one still held keeps its picture while the
// pool reads others, through a recreation and past the pool's own end.
TEST_F(X11Capture, AHeldFrameKeepsItsPictureWhileThePoolReadsOn) {
  const capture::Size size{160, 120};
  Window w = plain_window(0, 0, size);
  auto pool = window_pool(w, size);
  ASSERT_TRUE(pool);
  fill(w, size, 0xA00000);
  auto held = next_frame(*pool);
  ASSERT_TRUE(held);
  ASSERT_EQ(middle_colour(*held), 0xA00000u);
  fill(w, size, 0x0000A0);
  EXPECT_EQ(middle_of(*pool), std::optional<std::uint32_t>(0x0000A0));
  EXPECT_EQ(middle_of(*pool), std::optional<std::uint32_t>(0x0000A0));
  EXPECT_EQ(middle_colour(*held), 0xA00000u) << "a later read went into a held frame";
  ASSERT_TRUE(pool->recreate(size));
  EXPECT_EQ(middle_of(*pool), std::optional<std::uint32_t>(0x0000A0));
  auto last = next_frame(*pool);
  ASSERT_TRUE(last);
  pool.reset();
  EXPECT_EQ(middle_colour(*held), 0xA00000u);
  EXPECT_EQ(middle_colour(*last), 0x0000A0u);
}

TEST_F(X11Capture, ASourceLargerThanAnyoneTakesIsReadScaledDown) {
  const capture::Size huge{8192, 1024};
  Window w = plain_window(0, 0, huge);
  auto item = window_item(w);
  ASSERT_TRUE(item);
  fill(w, {huge.width / 2, huge.height}, 0xC00000);
  fill(w, {huge.width / 2, huge.height}, 0x0000C0, static_cast<int>(huge.width / 2));
  const capture::Size capped{3840, 480};
  EXPECT_EQ(item->size(), (std::expected<capture::Size, std::string>(capped)));
  auto pool = started_pool(item, capped);
  ASSERT_TRUE(pool);
  auto frame = next_frame(*pool);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->content, capped);
  ASSERT_GE(frame->pitch, capped.width * 4);
  ASSERT_EQ(frame->pixels.size(), static_cast<std::size_t>(frame->pitch) * capped.height);
  // Left half red, right half blue, BGRA, on every band of rows (the box filter rounds a little).
  for (std::uint32_t row : {0u, 131u, 240u, 479u}) {
    const auto* line = frame->pixels.data() + static_cast<std::size_t>(row) * frame->pitch;
    EXPECT_NEAR(line[960 * 4 + 2], 0xC0, 3) << row;
    EXPECT_LE(line[960 * 4], 3) << row;
    EXPECT_NEAR(line[2880 * 4], 0xC0, 3) << row;
    EXPECT_LE(line[2880 * 4 + 2], 3) << row;
  }
}

TEST_F(X11Capture, AResizedWindowRecreatesItsPoolOnce) {
  Window w = pattern_window(0, 0, {1920, 1080});
  auto& h = host(capture::ProcessorSupport::nv12);
  const std::string id = "window:" + std::to_string(w);
  expect_reply(h.call("screen_capture_start",
                      CommandHost::start_args(id, {{"maxSide", 1280}, {"windowPid", static_cast<int>(getpid())}})),
               {true, Json::array({1280, 720})}, "start");
  (void)frames_of(h, 1);
  XResizeWindow(display, w, 1280, 720);
  XSync(display, False);
  for (int i = 0; i < 300; ++i) {
    h.pass(10ms);
    auto stats = h.call("screen_capture_stats", Json::object());
    if (stats.value.value("пересозданий", 0) >= 1) break;
  }
  h.pass(300ms);
  auto stats = h.call("screen_capture_stats", Json::object());
  EXPECT_EQ(stats.value["пересозданий"], 1);
  EXPECT_EQ(stats.value["ширина"], 1280);
  EXPECT_EQ(stats.value["высота"], 720);
  XDestroyWindow(display, w);
  windows.clear();
  XSync(display, False);
  for (int i = 0; i < 300 && h.call("screen_capture_stats", Json::object()).value["идёт"] == true; ++i) h.pass(10ms);
  stats = h.call("screen_capture_stats", Json::object());
  EXPECT_EQ(stats.value["failure"], (Json{{"code", "source-closed"}, {"message", "источник закрыт"}}));
}

}  // namespace
}  // namespace quorin::screen_capture
